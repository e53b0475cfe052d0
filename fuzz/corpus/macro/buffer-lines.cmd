; Successive lines of a buffer, numbered, until its end.
find-file data.txt
select-buffer main
set %n 0
!while TRUE
  set %l #data.txt
  !if &seq %l "<END>"
    !break
  !endif
  set %n &add %n 1
  insert-string &cat &cat %n ": " %l
  newline
!endwhile
insert-string &cat %n " lines"
write-file out
0 exit-vedra
