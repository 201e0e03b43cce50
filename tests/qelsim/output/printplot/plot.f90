! Expected printer plots of the test case in printplot_test.cpp: points
! x = 0..5 with y1 = 4x (range 0..20, one point every fourth line) and
! y2 = 5 everywhere (range 0..5, all points on the top line), placed by hand.
program plot
  character(len=1) :: g1(51, 21), g2(51, 21)
  real(8) :: lab1(5), lab2(5), xl(6), hi2
  integer :: i, l, k
  g1 = ' '; g2 = ' '
  do i = 0, 5
    g1(10 * i + 1, 21 - 4 * i) = '*'
    g2(10 * i + 1, 1) = '*'
  end do
  hi2 = 5.0d0 + 1.0d-13
  do k = 0, 4
    lab1(k + 1) = 20.0d0 - dble(real(5 * k) / 20.0) * 20.0d0
    lab2(k + 1) = hi2 - dble(real(5 * k) / 20.0) * hi2
  end do
  lab2(5) = 0.0d0
  do k = 0, 5
    xl(k + 1) = dble(k)
  end do
  ! Side by side.
  write (6, '(''0'',21X,''            '',A8,48X,''            '',A8)') 'Y1      ', 'Y2      '
  write (6, '('' '',2X)')
  write (6, '('' '',9X,'' I+'',5(10H---------+),15X,'' I+'',5(10H---------+))')
  do l = 1, 21
    if (mod(l - 1, 5) == 0) then
      write (6, '('' '',1PE9.2,'' I'',51A1,6X,1PE9.2,'' I'',51A1)') lab1((l - 1) / 5 + 1), g1(:, l), lab2((l - 1) / 5 + 1), g2(:, l)
    else
      write (6, '('' '',9X,'' I'',51A1,15X,'' I'',51A1)') g1(:, l), g2(:, l)
    end if
  end do
  write (6, '('' '',9X,'' I+'',5(10H---------+),15X,'' I+'',5(10H---------+))')
  write (6, '('' '',4X,6(2X,1PE8.1),1X,A8,1X,5(1PE8.1,2X),1PE8.1)') xl, '  t(s)  ', xl
  ! One curve at a time (stacked), the first, then the second.
  call single(g1, lab1)
  call single(g2, lab2)
contains
  subroutine single(g, lab)
    character(len=1) :: g(51, 21)
    real(8) :: lab(5)
    character(len=8) :: nm
    nm = 'Y1      '
    if (g(1, 1) == '*') nm = 'Y2      '
    write (6, '(''0'',21X,''            '',A8)') nm
    write (6, '('' '',2X)')
    write (6, '('' '',9X,'' I+'',5(10H---------+))')
    do l = 1, 21
      if (mod(l - 1, 5) == 0) then
        write (6, '('' '',1PE9.2,'' I'',51A1)') lab((l - 1) / 5 + 1), g(:, l)
      else
        write (6, '('' '',9X,'' I'',51A1)') g(:, l)
      end if
    end do
    write (6, '('' '',9X,'' I+'',5(10H---------+))')
    write (6, '('' '',6X,6(1X,1PE9.2),2X,A8)') xl, '  t(s)  '
    write (6, '('' '',2X)')
  end subroutine
end program
