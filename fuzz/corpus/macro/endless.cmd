!while TRUE
!endwhile
