; A command file found with ".cmd" added defines what this one uses.
execute-file lib
greet
insert-string %who
write-file out
0 exit-vedra
