# Writes translate.xml (UTF-16, little-endian, with byte-order mark) beside this script.
rows = r'''ON|on
OFF|off
ENABLE|Enabled
DISABLE|Disabled
ENABLE_OPT|Enable Option
DISABLE_OPT|Disable Option
UNKNOW_VAL|Uknown Value
SCHEME|Scheme
SAVE|Save
CANCEL|Cancel
IGNORE|Ignore
APPLY|Apply
RUN|Run
RUN_INFO|Start Calculation
RECENT_PRJ|Recent Projects
GET_STARTED|Getting Started
ADV_MODE|Advanced Mode
PRJ_SCHEM|New Project
PRJ_OPEN|Open other Project
PRJ_PATH|Project Directory
DIR_NO_CREATE|Cannot create specified Directory!
DIR_NO_EMPTY0|Specified Directory is not empty. Existing files may be replaced.
DIR_NO_EMPTY1|Replace existing files?
CUSTOM_INP|File INP
MECHANISM|File MEC
MOL_DATA|File MOLNEW
THERM_DATA|File THERMO
OUTPUT_DATA|File Fort.87
ADD_NEW|Add
REMOVE|Remove
IMPORT|Import
CLOSE|Close
NEW_SPECIES|New Species
SPECIES_EXIST|Species "%NAME" is already in the list
SPECIES_ADDED|Species "%NAME" has been added
SPECIES_WRONG|Species "%NAME" includes unknown elements
SPECIES_DLT|Species "%NAME" has been removed
BOUND_COND|Boundary conditions
BC_CONCENTR|Concentration of
PRESSURE|Pressure
TEMPERATURE|Temperature
CONVECT_VEL|Reactor volume
EIG_PRESSURE|Eigen value of the pressure gradient
SPECIES_USED|Species "%NAME" is used: "%OPTION"
SPECIES_DLT_FAIL|Cannot delete species "%NAME" because it is in use
START|Go
STOP|Stop
GENF_NO_BC|No species in the boundary conditions. Must have at least one
WRONG_PRJ_EXEC|Project Execution File "%NAME" doesn't exist or wrong
NO_PRJ_EXEC|Project Execution File hasn't been yet specified
WRONG_PRJ_PATH|Project Working Folder "%NAME" doesn't exist
NO_PRJ_PATH|Project Working Folder hasn't been yet specified
NO_PRJ_FILES|Configuration Files haven't yet been generated.
PRJ_FAILED_2START|The calculating programme is missing, or you may have insufficient permissions to invoke the programme.
PRJ_CRASHED|The calculating programme has crashed
PRJ_TIMEDOUT|The calculating programme doesn't respond and will be closed
PRJ_WRITEERR|An error occurred when attempting to write to the calculating process.
PRJ_READERR|Cannot read from the calculating process.
PRJ_UKNOWNERR|An unknown error occurred with the calculating programme.
PRJ_NO_CONFIG|Configuration file hasn't been yet generated.
FILE_OPEN|Failed to open the file "%NAME".
FILE_WRITE|Failed to write the file "%NAME".
FILE_READ |Failed to read from the file "%NAME".
SIM_TIME|Results available till: %TIME s
MENU_HOME|Home
MENU_SETTINGS|Options
MENU_CONSOLE|Terminal
MENU_FILES|Files
MENU_GRAPH2|Graph 2D
MENU_RESULTS|Results
PRJ_SAVE0|Save Project
PRJ_SAVE1|Save current Project
PRJ_SAVEAS0|Save Project As
PRJ_SAVEAS1|Save current Project to a different file
PRJ_OPEN0|Open Project
PRJ_OPEN1|Open existing Project
EXIT|Exit
EXIT_INFO|Exit Programme
RUN_PROFILES|Run with Profile
SHOW_ALL|Show all results
EXPORT_DATA|Export Data
EXPORT_DATA_INFO|Export simulated Data as a Table
FILE_SAVE_SUCCESS|File has been saved
FILE_SAVE_FAILURE|Failed to save File
SCHEMES_DAT_MISSING|Schemes Database is missing!
SCHEMES_DAT_MISSING_INFO|%FILE is required for programme start'''.split('\n')
from xml.sax.saxutils import escape
assert len(rows) == 86
out = ['<?xml version="1.0" encoding="UTF-16"?>',
       '<!-- Texts of the front end by identifier: English (shown), German and Russian. -->',
       '<translations>']
for r in rows:
    i, en = r.split('|', 1)
    out.append('  <tag id="%s">' % i)
    out.append('    <en>%s</en>' % escape(en))
    out.append('    <de>%s</de>' % escape(en))
    out.append('    <ru>%s</ru>' % escape(en))
    out.append('  </tag>')
out.append('</translations>')
import os
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'translate.xml'), 'wb').write(b'\xff\xfe' + ('\n'.join(out) + '\n').encode('utf-16-le'))
