set %who "world"
store-procedure greet
  insert-string "hello, "
!endm
