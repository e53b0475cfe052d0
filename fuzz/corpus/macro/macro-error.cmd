; A failing command file: the report names its third line, and its buffer
; stays with the cursor on that line.
!force execute-file bad
set %m $lastmesg
insert-string &mid %m 2 100
newline
insert-string #bad.cmd
write-file out
0 exit-vedra
