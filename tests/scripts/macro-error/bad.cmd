set %x 1
; a comment
no-such-command
set %x 2
