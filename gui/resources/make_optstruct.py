# Writes optstruct.xml (UTF-16, little-endian, with byte-order mark) beside this script.
# -*- coding: utf-8 -*-
from xml.sax.saxutils import escape as e
L = []
w = L.append
w('<?xml version="1.0" encoding="UTF-16"?>')
w('''<!--
  Option description of the front end.
  config      root element: one settings element, the groups, one elements element, one files element.
  settings    executor (name, path relative to the program folder, success and failure texts; an executor
              may give several failure elements, any of them means failure), compufile, profilestart,
              profileend, datafile, fieldsize, timefield, duroption, coordfield, maxroption.
  group       name, text and the option and condition elements of the group.
  option      an entry of the options block: name, text, detail, type (menu or field), default,
              inputMask, and value elements (value, text, detail) for the choices of a menu.
  condition   an entry of the conditions block, with the same children as an option.
  elements    element symbols (1 to 4 characters) of which species names are made.
  files       file elements: id, name, detail and text (the default text in Base64).
  Write &lt; for "<", &gt; for ">" and &amp; for "&".
-->''')
w('<config>')
w('  <!-- Settings -->')
w('  <settings>')
w('    <executor>')
w('      <name>QelPre</name>')
w('      <path>qelpre.x</path>')
w('      <success></success>')
w('      <failure>ABNORMAL END</failure>')
w('      <failure>Anormal End</failure>')
w('    </executor>')
w('    <executor>')
w('      <name>QelSim</name>')
w('      <path>qelsim.x</path>')
w('      <success>CONGRATULATION  -  SIMULATION WAS SUCCESSFUL</success>')
w('      <failure>ABNORMAL END</failure>')
w('    </executor>')
w('    <compufile>fort.18</compufile>')
w('    <profilestart>&gt;DATA</profilestart>')
w('    <profileend>&lt;</profileend>')
w('    <datafile>fort.29</datafile>')
w('    <fieldsize>18</fieldsize>')
w('    <timefield>t(s)</timefield>')
w('    <duroption>TEND</duroption>')
w('  </settings>')

def opt(kind, name, text, detail=None, typ=None, default=None, mask=None, values=(), minmax=False, emptydetail=False):
    w('    <%s>' % kind)
    w('      <name>%s</name>' % e(name))
    w('      <text>%s</text>' % e(text))
    if detail is not None:
        w('      <detail>%s</detail>' % e(detail))
    elif emptydetail:
        w('      <detail></detail>')
    if typ: w('      <type>%s</type>' % typ)
    if default is not None: w('      <default>%s</default>' % e(default))
    if mask is not None: w('      <inputMask>%s</inputMask>' % e(mask))
    if minmax:
        w('      <minimum>0</minimum>')
        w('      <maximum>1E+99</maximum>')
    for v, t, d in values:
        w('      <value>')
        w('        <value>%s</value>' % e(v))
        w('        <text>%s</text>' % e(t))
        if d: w('        <detail>%s</detail>' % e(d))
        w('      </value>')
    w('    </%s>' % kind)

def group(name, text):
    w('  <!-- Group %s -->' % name)
    w('  <group>')
    w('    <name>%s</name>' % name)
    w('    <text>%s</text>' % e(text))

group('CHEM', 'Chemical system')
opt('option', 'VPRO', 'Volume profile specified', 'If this option is chosen, it is assumed that the volume is a known function of time (if it is constant, that would correspond to an isochoric system). If the option VPRO is not specified, it is assumed that the pressure is a given function of time.')
opt('option', 'TPRO', 'Temperature profile specified', 'If this option is chosen, it is assumed that the temperature is a known function of time (if it is constant, that would correspond to an isothermal system). If the option TPRO is not specified, it is assumed that the system is adiabatic.')
w('  </group>')
group('SENS', 'Computation of Sensivity Coefficients')
opt('option', 'GSENS', 'Calculation of global sensitivities', 'Results are calculated for species marked with ‘*’ in species list and with respect to all reactions. At the end of the computation the results are stored in ‘fort.88’.')
opt('option', 'LSENS', 'Calculation of local sensitivities', 'Results are calculated for all reactions marked with ‘*’ in the reaction mechanism (write the ‘*’ at position 45 in the mechanism!. Results are stored in ‘fort.88’ at the end of the computation. Do not combine with ‘TSO’ option!!!',
    values=[('1', 'Marked Species', 'Species marked with ‘*’ in species list'), ('2', 'All Species', 'Output for all species')])
opt('option', 'ISENS', 'Calculation of local sensitivities with repect to Initial Values', 'Results are calculated with respect to INITIAL VALUES for all reactions marked with ‘*’ in the reaction mechanism (write the ‘*’ at position 45 in the mechanism!. Results are stored in ‘fort.88’ at the end of the computation. Do not combine with ‘TSO’ option!!!',
    values=[('1', 'First 28 Species', 'Output for the first 28 species of the species input block'), ('2', 'All Species', 'Output for all species. A very large output file may occur!')])
w('  </group>')
group('FLOW', 'Computation of Chemical Flows')
opt('option', 'STOM', 'Mechanism analysis performed', emptydetail=True,
    values=[('1', 'integr. rates at TEND', 'with integrated rates at TEND'), ('2', 'integr. rates each step', 'integrated rates at each time step'),
            ('3', 'integr. r. at TEND / local r. each step', 'integrated rates at TEND and local rates at time steps'), ('4', 'integr. and loacal rate each step', 'integrated rates and local rates at all steps')])
w('  </group>')
group('OTHER', 'Other options')
opt('option', 'EXTRA', 'Use integration routine LIMEX', 'Extrapolation code Limex used for the integration (otherwise BDF code DASSL).')
opt('option', 'REVSIM', 'Reverse reaction rates at every time step', 'Calculation\tof the\treverse reaction rates [ki, rev(t, T)] at every time step and for every gas temperature. Without setting this option the reverse reaction rates and hense the Arrhenius parameters for the reverse reactions will be calculated in the pre-processing step (QELPRE)')
opt('option', 'NOCH', 'No check for duplicate reactions', 'No check of the mechanism for duplicate reactions')
opt('option', 'NOME', 'No output of mechanism', "No output of mechanism if option 'TSO' is specified")
opt('option', 'WALL', 'Time-dependent wall heat transfer', 'Modellin of the global time-dependent wall heat transfer (dQ/dt) using newton heat transfer equation.',
    values=[('1', 'Constant heat transfer', 'Heat transfer coefficient (α) is constant'), ('2', 'Heat transfer after Woschni (compresseion)', 'Time-dependent heat tranfer is calculated with the Woschni equation for the compresseion stroke'),
            ('3', 'Heat transfer after Hohenberg', 'Time-dependent heat tranfer is calculated with the Hohenberg equation'), ('4', 'Time-dependent heat transfer after Woschni (gas exchange)', 'Time-dependent heat tranfer is calculated with the Woschni equation for the gas exchange stroke'),
            ('5', 'Heat transfer after Woschni (pressure in Pa)', 'Time-dependent heat transfer is calculated with the Woschni equation on the pressure in pascal')])
opt('option', 'BLOWBY', 'Time-dependent mass loss (dm/dt)', 'Taken into account the mass loss by Blowby solving the flow equation of St.Venant and Wantzel',
    values=[('1', 'Enabled', ''), ('2', 'Enabled with output', 'Additional output of the mass loss by Blowby for each time step to file ‘fort.31’. Additional output of the mass loss change data to ‘fort.37’')])
w('''    <!-- Engine model, not offered yet:
    <option>
      <name>ENGINE</name>
      <text>Engine model</text>
      <value><value>1</value><text>Model 1</text></value>
      <value><value>2</value><text>Model 2</text></value>
      <value><value>3</value><text>Model 3</text></value>
      <value><value>4</value><text>Model 4</text></value>
    </option>
    -->''')
opt('option', 'CENTER', 'Autoignition center at its dynamic effect', 'Modeling an autoignition center at its dynamic effect to compute the behaviour of a local autoignition center (kernel) in a combustible mixture.',
    values=[('1', 'Planar', 'The exothermic center geometry is planar'), ('2', 'Cylindrical', 'The exothermic center geometry is cylindrical'), ('3', 'Spherical', 'The exothermic center geometry is spherical')])
opt('option', 'TIGN', 'Induction time for species #', 'Induction time calculated from profile of species #. This option has been included for convenience in order to obtain ignition delay times.', typ='field', default='8', mask='000')
opt('option', 'TRANSP', 'Thermodynamic and transport properties', 'Calculation of thermodynamic and transport properties: heat conductivities, viscosities and binary diffusion coefficients.')
opt('option', 'COMPLX', 'Complex wall surface reactions', 'Considers complex wall surface reactions.')
opt('option', 'MOLE', 'Species output units', 'Mole fractions, Mass fractions or Concentrations (disabled)',
    values=[('1', 'Mole fractions', 'Mole fractions (X)'), ('2', 'Mass fractions', 'Mass fractions (Y)')])
w('  </group>')
group('OUTPARAMS', 'Output parameters')
opt('condition', 'TSTA', 'First time at which an output is desired [s]', default='0', minmax=True)
opt('condition', 'TEND', 'Final time of calculation [s]', default='1.00E+04', minmax=True)
opt('condition', 'NT', 'Number of timesteps used for output [1]', 'The simulation is always performed from t=0 to t=TEND. NT denotes the number of timesteps which are used for output. They do by no means influence the internal order and stepsize control of the integrator (Thus it can happen, that due to very large internal timesteps, some outputs are omitted). If NT is negative, the code will return the solution for each NT-th internal timestep.', default='20')
woschni = 'In the case of Woschni equation (option WALL)'
opt('condition', 'S/V', 'Surface-volume ratio [1/m]', 'Surface-to-volume ratio of the chamber (S/V of the HEATTRANS block, option WALL): used by the wall correlations 4 and 5 of the engine model; no effect with WALL 1.', default='2.38E+02')
opt('condition', 'TSURR', 'Surface temperature [K]', 'Temperature of the surroundings, the wall (TSURR of the HEATTRANS block, option WALL).', default='3.00E+02')
opt('condition', 'C', 'Heat transfer constant α towards the wall [W/(kg*K)]', 'Newton coefficient between the wall and the zones at the ends of the chain, per kg of the zone (CHT1 of the HEATTRANS block, option WALL 1).', default='2.00E+03')
opt('condition', 'VPIST', 'Mean piston velocity [m/s]', woschni, default='2.00E+03')
opt('condition', 'FLOWPA', 'Mean piston velocity [m/s]', 'The calculation of mass losses by Blowby in St.Venant and Wantzel equation (BLOWBY option)', default='2.00E+03')
w('  </group>')
group('ICTRL', 'Integration control parameters')
opt('condition', 'STEP', 'Initial step size guess', default='1.0E-07')
opt('condition', 'RTOL', 'Relative error tolerance', default='1.0E-04')
opt('condition', 'ATOL', 'Absolute error tolerance', default='1.0E-09')
opt('condition', 'RTOS', 'Relative error tolerance for sensitivity coeff.')
opt('condition', 'ATOS', 'Absolute error tolerance for sensitivity coeff.')
w('  </group>')
w('  <!-- Element symbols -->')
w('  <elements>')
for s in 'Al Ar Br F H He I C Ca CL Kr Mg N Na Ne O P S Si Xe KET SPR_ YY'.split():
    w('    <element>%s</element>' % s)
w('  </elements>')
w('  <!-- Project files -->')
w('  <files>')
w('    <file>\n      <id>CUSTOM_INP</id>\n      <name>fort.2</name>\n      <detail>Config</detail>\n    </file>')
w('    <file>\n      <id>MECHANISM</id>\n      <name>fort.4</name>\n      <detail>Mechanism</detail>\n      <text>\n      </text>\n    </file>')
w('    <file>\n      <id>THERM</id>\n      <name>fort.9</name>\n      <detail>Them Data</detail>\n      <text>\n      </text>\n    </file>')
w('  </files>')
w('</config>')
import os
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'optstruct.xml'), 'wb').write(b'\xff\xfe' + ('\n'.join(L) + '\n').encode('utf-16-le'))
