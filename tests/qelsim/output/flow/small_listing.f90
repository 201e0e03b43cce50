      PROGRAM FLOW
      CHARACTER*8 NM(6)
      CHARACTER*2 SP(5)
      INTEGER IROW(4)
      REAL XLIMS, XLIMR
      XLIMS = 0.001
      XLIMR = 0.003
      NM(1)='A'
      NM(2)='B'
      NM(3)='C'
      NM(4)='D'
      NM(5)='M'
      NM(6)=' '
      WRITE(6,'(''1'',79(''*''),/,'' ****                    '', &
      ''Analysis of the Chemical Flows'',''                     ****'', &
      /,1X,79(''*''))')
      WRITE(6,'(/,3X,''Reaction Mechanism:''/)')
      WRITE(6,100) 1,NM(1),'+ ',NM(2),'  ',NM(6),'->',NM(3),'  ', &
        NM(6),'  ',NM(6)
      WRITE(6,100) 2,NM(3),'  ',NM(6),'  ',NM(6),'->',NM(1),'+ ', &
        NM(2),'  ',NM(6)
      WRITE(6,100) 3,NM(3),'+ ',NM(5),'  ',NM(6),'->',NM(2),'+ ', &
        NM(2),'+ ',NM(5)
  100 FORMAT(1X,I4,':',3X,5(A8,A2,2X),A8)
      WRITE(6,'(9X)')
!     block 1
      WRITE(6,'(''1'',79(''*''),/,'' **** '',A16,'' of Formation and'', &
       '' Consumption at Time = '',1PE10.3,'' S  ****'',/,1X,79(''*''))') &
       '           Rates', 1.0E-3
!     formation
      WRITE(6,'(2X)')
      WRITE(6,'(5X,''Relative Rates of '',A12,''( % )'')') &
       'Formation   '
      WRITE(6,'(2X)')
      WRITE(6,'(24X,''|'',20(A4,''|''))') 'A   ','B   ','C   ','D   '
      WRITE(6,'(24X,''|'',20(A4,''|''))') '    ','    ','    ','    '
      WRITE(6,'(2X)')
      WRITE(6,201) 1,2,9999900,0,100,9999900
      WRITE(6,202) 3,9999900,100,0,9999900
  201 FORMAT(5X,'Reaction ',I4,'+',I4,1X,'|',20(I4,'|'))
  202 FORMAT(5X,'Reaction ',I4,6X,'|',20(I4,'|'))
      WRITE(6,'(2X)')
      WRITE(6,'(5X,''Absolute Rates of '',A12,1X,A12,1X,'':'')') &
       'Formation   ','(mol/m**3*s)'
      WRITE(6,'(2X)')
      WRITE(6,'(3(4X,A4,A4,'':'',1PE9.2))') 'A   ','    ',0.0, &
       'B   ','    ',1.0,'C   ','    ',1.0,'D   ','    ',0.0
      WRITE(6,'(2X)')
!     consumption
      WRITE(6,'(2X)')
      WRITE(6,'(5X,''Relative Rates of '',A12,''( % )'')') &
       'Consumption '
      WRITE(6,'(2X)')
      WRITE(6,'(24X,''|'',20(A4,''|''))') 'A   ','B   ','C   ','D   '
      WRITE(6,'(24X,''|'',20(A4,''|''))') '    ','    ','    ','    '
      WRITE(6,'(2X)')
      WRITE(6,201) 1,2,100,100,0,9999900
      WRITE(6,202) 3,0,0,100,9999900
      WRITE(6,'(2X)')
      WRITE(6,'(5X,''Absolute Rates of '',A12,1X,A12,1X,'':'')') &
       'Consumption ','(mol/m**3*s)'
      WRITE(6,'(2X)')
      WRITE(6,'(3(4X,A4,A4,'':'',1PE9.2))') 'A   ','    ',-1.0, &
       'B   ','    ',-1.0,'C   ','    ',-0.5,'D   ','    ',0.0
      WRITE(6,'(2X)')
      WRITE(6,'(2X)')
      WRITE(6,'(4X,''Species '',A4,A4,'' is inert or '', &
      ''a by-product ('',2PF5.3,'' % limit)'')') 'D   ','    ',XLIMS
      WRITE(6,'(2X)')
      WRITE(6,'(''0'',4X,''All reactions contribute more than '', &
       2PF5.3,1X,''% to the formation or consumption'',/, &
       ''of major species '')') XLIMR
      WRITE(6,'(4X,''Reactions'',I5,'' -'',I5,2X, &
       ''are in partial equilibrium (r''''/r='',F5.3,'')'')') 1,-2,0.75
      WRITE(6,'(4X,''Species  '',2A4,'' is in quasi-steady state  '', &
       ''(ratio='',F6.4,'')'')') 'B   ','    ',0.0
!     block 2 (all rates zero)
      WRITE(6,'(''1'',79(''*''),/,'' **** '',A16,'' of Formation and'', &
       '' Consumption at Time = '',1PE10.3,'' S  ****'',/,1X,79(''*''))') &
       'Integrated Rates', 2.0E-3
      DO 10 IP=1,2
      WRITE(6,'(2X)')
      IF (IP.EQ.1) WRITE(6,'(5X,''Relative Rates of '',A12, &
       ''( % )'')') 'Formation   '
      IF (IP.EQ.2) WRITE(6,'(5X,''Relative Rates of '',A12, &
       ''( % )'')') 'Consumption '
      WRITE(6,'(2X)')
      WRITE(6,'(24X,''|'',20(A4,''|''))') 'A   ','B   ','C   ','D   '
      WRITE(6,'(24X,''|'',20(A4,''|''))') '    ','    ','    ','    '
      WRITE(6,'(2X)')
      WRITE(6,201) 1,2,9999900,9999900,9999900,9999900
      WRITE(6,202) 3,9999900,9999900,9999900,9999900
      WRITE(6,'(2X)')
      IF (IP.EQ.1) WRITE(6,'(5X,''Absolute Rates of '',A12,1X,A12, &
        1X,'':'')') 'Formation   ','(mol/m**3)  '
      IF (IP.EQ.2) WRITE(6,'(5X,''Absolute Rates of '',A12,1X,A12, &
        1X,'':'')') 'Consumption ','(mol/m**3)  '
      WRITE(6,'(2X)')
      WRITE(6,'(3(4X,A4,A4,'':'',1PE9.2))') 'A   ','    ',0.0, &
       'B   ','    ',0.0,'C   ','    ',0.0,'D   ','    ',0.0
      WRITE(6,'(2X)')
   10 CONTINUE
      WRITE(6,'(2X)')
      WRITE(6,'(2X)')
      WRITE(6,'(''0'',3X,''Reactions that contribute less than '', &
       2PF5.2,'' % '',''to the formation or consumption'',/,4X, &
       ''of major species:'',/,1(22X,11(I4,2X)))') XLIMR,1,2,3
      END
