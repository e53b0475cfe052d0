insert-string "script"
write-file out
0 exit-vedra
