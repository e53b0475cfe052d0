; Conditions, loops, a break and a jump, one line of output each.
set %i 0
!while &les %i 5
  set %i &add %i 1
  !if &equ &mod %i 2 0
    insert-string &cat %i " even"
  !else
    insert-string &cat %i " odd"
  !endif
  newline
  !if &equ %i 4
    !break
  !endif
!endwhile
!goto skip
insert-string "not reached"
*skip
!if FALSE
  !while TRUE
    insert-string "a loop in a false block"
  !endwhile
!else
  insert-string "after ~"goto~" and an else"
!endif
write-file out
0 exit-vedra
