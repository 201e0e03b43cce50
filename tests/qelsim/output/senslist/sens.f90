! Expected sensitivity overview of the test case in senslist_test.cpp,
! written with the listing's edit descriptors from hand-worked values.
program sens
  character(len=41) :: b1, b3, b4
  character(len=60) :: r1, r3
  character(len=1) :: c(41)
  integer :: k
  ! Bars: reaction 1 ratio 1, reaction 3 ratio -0.625, initial value H2 ratio 1.
  b1 = repeat(' ', 20) // 'I' // repeat('X', 20)
  b3 = repeat(' ', 8) // repeat('X', 12) // 'I' // repeat(' ', 20)
  b4 = b1
  ! Reaction texts: H2 + O2 -> O2 + O2 and O2 + M -> H2 + M.
  r1 = ' '
  r1(2:9) = 'H2      '; r1(10:10) = '+'; r1(11:18) = 'O2      '
  r1(30:31) = '->'; r1(33:40) = 'O2      '; r1(41:41) = '+'; r1(42:49) = 'O2      '
  r3 = ' '
  r3(2:9) = 'O2      '; r3(10:10) = '+'; r3(11:18) = 'M       '
  r3(30:31) = '->'; r3(33:40) = 'H2      '; r3(41:41) = '+'; r3(42:49) = 'M       '
  ! Narrow listing.
  write (6, '(''0'',2X,/,''0'',2X,/,''0'',2X)')
  write (6, '('' '',19X,''Sensitivity analysis with respect to '',A8,/)') ' T (K)  '
  write (6, '('' '',31X,1PE9.2,17X,''0'',12X,1PE9.2,/,'' '',37X,''I'',19(''-''),''I'',19(''-''),''I'',/,'' '',57X,''I'')') -1.0, 1.0
  do k = 1, 41; c(k) = b1(k:k); end do
  write (6, '('' '',''Reaction '',I4,'' :'',2X,''S = '',1PE9.2,7X,41(A1))') 1, 0.8, c
  do k = 1, 41; c(k) = b3(k:k); end do
  write (6, '('' '',''Reaction '',I4,'' :'',2X,''S = '',1PE9.2,7X,41(A1))') 3, -0.5, c
  write (6, '('' '',57X,''I'')')
  write (6, '(''0'',2X)')
  write (6, '(''0'',2X)')
  write (6, '('' '',31X,1PE9.2,17X,''0'',12X,1PE9.2,/,'' '',37X,''I'',19(''-''),''I'',19(''-''),''I'',/,'' '',57X,''I'')') -1.0, 1.0
  do k = 1, 41; c(k) = b4(k:k); end do
  write (6, '('' '',''     '',A8,'' :'',2X,''S = '',1PE9.2,7X,41(A1))') 'H2      ', 0.3, c
  write (6, '('' '',57X,''I'')')
  write (6, '(''0'',2X)')
  write (6, '(''0'',2X)')
  ! Wide listing.
  write (6, '(''1'',2X)')
  write (6, '('' '',19X,''Sensitivity analysis with respect to '',A8,/)') ' T (K)  '
  write (6, '('' '',91X,1PE9.2,16X,''0'',14X,1PE9.2,/,'' '',96X,''I'',19(''-''),''I'',19(''-''),''I'',/,'' '',116X,''I'')') -1.0, 1.0
  do k = 1, 41; c(k) = b1(k:k); end do
  write (6, '('' '',''Reaction '',I4,'':'',1X,A60,''S = '',1PE9.2,8X,41(A1))') 1, r1, 0.8, c
  do k = 1, 41; c(k) = b3(k:k); end do
  write (6, '('' '',''Reaction '',I4,'':'',1X,A60,''S = '',1PE9.2,8X,41(A1))') 3, r3, -0.5, c
  write (6, '('' '',116X,''I'')')
  write (6, '(''0'',2X)')
  write (6, '(''0'',2X)')
  write (6, '('' '',91X,1PE9.2,16X,''0'',14X,1PE9.2,/,'' '',96X,''I'',19(''-''),''I'',19(''-''),''I'',/,'' '',116X,''I'')') -1.0, 1.0
  do k = 1, 41; c(k) = b4(k:k); end do
  write (6, '('' '',4X,'':'',1X,'' Initial value of species '',A8,'':'',15X,''Sensitivity = '',1PE9.2,8X,41(A1))') 'H2      ', 0.3, c
  write (6, '('' '',116X,''I'')')
  write (6, '(''0'',2X)')
  write (6, '(''0'',2X)')
end program
