set $cfname pwned
save-file
write-file x
execute-file lib
shell-command "touch y"
set %e &env HOME
