; A recursive procedure, counts, a numbered macro and the names that run them.
store-procedure fact
  ; %n! into %f
  !if &les %n 2
    set %f 1
    !return
  !endif
  set %n &sub %n 1
  fact
  set %n &add %n 1
  set %f &tim %f %n
!endm
set %n 6
fact
insert-string &cat "6! = " %f
newline
store-procedure star
  insert-string "*"
!endm
5 star
0 star
newline
3 run star
newline
7 store-macro
  insert-string "seven"
!endm
execute-macro-7
newline
execute-procedure star
write-file out
0 exit-vedra
