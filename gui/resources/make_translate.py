# Writes translate.xml (UTF-16, little-endian, with byte-order mark) beside this script.
rows = r'''ON|on
OFF|off
ENABLE|Enabled
DISABLE|Disabled
ENABLE_OPT|Enable Option
DISABLE_OPT|Disable Option
UNKNOW_VAL|Unknown Value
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
PRJ_OPEN|Open other Project...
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
CONVECT_VEL|Relative volume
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
PRJ_UNKNOWNERR|An unknown error occurred with the calculating programme.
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
PRJ_SAVEAS0|Save Project As...
PRJ_SAVEAS1|Save current Project to a different file
PRJ_OPEN0|Open Project...
PRJ_OPEN1|Open existing Project
EXIT|Exit
EXIT_INFO|Exit Programme
RUN_PROFILES|Run with Profile
SHOW_ALL|Show all results
EXPORT_DATA|Export Data...
EXPORT_DATA_INFO|Export simulated Data as a Table
FILE_SAVE_SUCCESS|File has been saved
FILE_SAVE_FAILURE|Failed to save File
SCHEMES_DAT_MISSING|Schemes Database is missing!
SCHEMES_DAT_MISSING_INFO|%FILE is required for programme start
CONFIG_REPLACE_ASK|The Config text was edited by hand. Replace its OPTIONS, SPECIES and CONDITIONS blocks with the values of the Options page?\nNo keeps the text as typed.
CONFIG_REPLACE_SCAN|The Config text holds %1 data sets (CONDITIONS blocks). Replace its OPTIONS and SPECIES blocks and the CONDITIONS block of data set 1 with the values of the Options page? The CONDITIONS blocks of data sets 2 to %1 stay as typed: change them on the Files page.\nNo keeps the text as typed.
TEMP_DIR_SHOW|Show temporary folder
ABOUT|About QELKIN...
MENU_PROJECT|&Project
MENU_INFO|&Info
PROGRAM_MISSING|%1 is missing: looked for "%2" (folder "%3"; another folder can be set as Executors/Folder in settings.ini).
RUN_PROGRAM_MISSING|The simulation cannot start: a program is missing.
NO_PROFILES|No Profiles
TEMP_DIR_NO_MANAGER|No file manager could be started to show the temporary folder.
TEMP_DIR_WHERE|The files of the last run are in "%1" until the program ends.
FOLDER_NOT_WRITABLE|The folder "%1" cannot be written: %2
FILE_NOT_WRITABLE|The file "%1" cannot be written.
SETTINGS_UNKEPT|The window layout, the list of recent projects and the log cannot be kept.
SETTINGS_UNKEPT_INFO|\n\nThey are kept beside the program: install it in a folder that you can write (see the README) to keep them.
FIELD_NOT_STORED|A field holds a value that is not stored:
CLOSE_LOSES_TYPED|\n\nClosing keeps the value stored before; the typed text is lost.
CLOSE_STOPS_RUN|Closing the window stops the simulation. The results it has written so far are kept in the project, which can then be saved.
PRJ_MODIFIED|The project has been modified.
PRJ_SAVE_ASK|Do you want to save your changes?
ABOUT_TITLE|About Qelkin GUI
ABOUT_AUTHORS|The Qelkin developers
ABOUT_DESCRIPTION|This program is designed to simulate spatially homogeneous systems, like ignition in shock tubes, in the end-gas of SI-Otto-engines, in Homogeneous Charge Compression Ignited (HCCI) engines or in rapid compression machines.
GRAPH_CONTROLS|Graph Controls
SELECT_FIELD|<select a field>
LINE_WIDTH_PX|%1 px
SELECT|<select>
LINE_SOLID|Solid
LINE_DASH|Dash
LINE_DOT|Dot
LINE_DASH_DOT|Dash-Dot
LINE_DASH_DOT_DOT|Dash-Dot-Dot
GRAPH_NEW|New Graph
IMAGE_NAME|New Image Name
IMAGE_FILTER|Images (*.png *.xpm *.jpg *.bmp *.tiff)
GRAPH_SAVED|Graph has been successfully saved.
GRAPH_SAVE_FAILED|Failed to save the graph!
GRID_OFF|Grid off
GRID_ON|Grid on
LEGEND_HIDE|Hide Legend
LEGEND_SHOW|Show Legend
PRF_ADD|Add Profile...
PRF_ADD_INFO|Save selected Time Step as a Profile
PRF_CLOSE|Close Profile
PRF_CLOSE_INFO|Close selected profile
TIME_STEP_NUMBER|Time Step Number
STEP_TIP|t = %1 s\ni = %2
STEP_TIP_NO_TIME|t = 0 s\ni = %1
SECONDS|%1 s
ZERO_SECONDS|0 s
NO_DATA|no data
PRF_CREATE|Create a new Profile
PRF_NAME|Profile Name:
PRF_NEW_NAME|new profile
PRF_EDIT|Edit Profile: %1
SIM_TIME_NOT_STARTED|Simulation Time: [not started]
SIM_STOPPED_EARLY|Simulation stopped by the user before the first result.
SIM_STOPPED_AT|Simulation stopped by the user at %1 s; the results so far are kept.
SIM_TIME_RUNNING|Simulation Time: [running]
SIM_TIME_NO_RESULTS|Simulation Time: [no results]
SIM_FAILURE_BY|%1 reported a failure. 
SIM_FAILURE_CHECK_CONFIG|%1Please check the Config text on the Files page (the run takes it as it stands, and it differs from the Options page) and the console output in the tabs %2 of the Terminal page.
SIM_FAILURE_CHECK|%1Please check the Options page and the console output in the tabs %2 of the Terminal page.
AND| and 
STOPPED_AT_PERCENT|Stopped at %1 %
SIM_SUCCESS|Simulation Successful!
SIM_WARNINGS|The programs warn (their listings are on the Terminal page):
SIM_MORE_WARNINGS|... and %1 more warnings.
SCHEMES_UNREADABLE|No project template could be read from %1:\n%2
SIM_FAILED|Simulation Failed!
SIM_NOT_STARTED|The simulation does not start.
SIM_CANNOT_START|The simulation cannot start.
RUN_FROM_CONFIG|Run from the configuration
NONE|none
PRJ_FILTER|Qelkin Project (*.%1)
SIM_STILL_RUNNING|A simulation is still running.
SIM_STOP|Stop the simulation
PRJ_LOADED|Project has been loaded!
PRJ_LOAD_FAILED|Failed to load the project!
PRJ_TO_LOAD|Project to load
PRJ_SAVE_FAILED|Failed to save the project!
PRJ_NOT_SAVED|The project is not saved.
PRJ_NEW_NAME|New Project Name
PRJ_WRONG_EXTENSION|Wrong project file extension!
NUMBER_REQUIRED|A number is required, for example 1000, 1.5 or 2E-3.
FIELD_NOT_STORED_WHY|%1 A field holds a value that is not stored:
FIELD_CORRECT|\n\nCorrect the value (the field is marked red) and try again.
NOT_WHOLE_NUMBER|"%1" is not a whole number.
OPTION_TOO_LONG|"%1" does not fit the three columns of an option: the preprocessor takes %2 to %3 here.
OPTION_NOT_TAKEN|%1 is no value of this option: the preprocessor takes %2 to %3 here.
NOT_A_NUMBER|"%1" is not a number (examples: 1000, 1.01325, 0.002, 2E-3).
NUMBER_SIGN_ALONE|"%1" is not a number: a sign alone. Write the number after it, or 0.
NUMBER_EXPONENT_EMPTY|"%1" is not a number: its exponent has no digits. Write them after %2, or leave the exponent out.
NOT_STORED_KEPT|Not stored: %1 The value kept is "%2".
COL_TITLE|Title
COL_X_AXIS|X-Axis
COL_Y_AXIS|Y-Axis
COL_WIDTH|Width
COL_LINE_TYPE|Line Type
COL_SCALE_X|Scale X
COL_SCALE_Y|Scale Y
COL_COLOUR|Colour
GRAPH_EXPORT|Export Graph...
GRAPH_EXPORT_INFO|Export the current graph to a file
GRID_INFO|Turn Grid on or off
LEGEND_INFO|Show or hide Legend
GRAPH_ADD|Add Graph
GRAPH_ADD_INFO|Add a graph to the image
GRAPH_REMOVE|Remove Graph
GRAPH_REMOVE_INFO|Remove current graph from the image
ZOOM_SELECTION|Selection Zoom
ZOOM_SELECTION_INFO|Zoom to the selected region
MOVE|Move
MOVE_INFO|Move viewport
SCALING|Scaling
SCALING_INFO|Interactive Scaling
AUTO_FIT|Auto Fit
AUTO_FIT_INFO|Fit all data in the viewport
SET_RANGE|Set Range
PROFILES|Profiles
PRF_EDIT_NAME|Edit profile name
PRF_REMOVE|Remove selected profile
PRF_CLOSE_ONE|Close profile
PRF_NO_STATE|Time step %1 belongs to a data set before the last one. The simulation keeps the states of its last data set only, so a profile can be made of the steps of the last data set alone.
ABOUT_DATE|Date
ABOUT_VERSION|Version
ABOUT_MADE_BY|Made by
ABOUT_FRONT_END|Front end
ABOUT_ENGINE|Engine
ABOUT_DESCRIPTION_LABEL|Description
ABOUT_DISCLAIMER|Disclaimer
EXPORT_NO_RESULTS|There are no results to export: run the simulation first.
EXPORT_CANNOT_OPEN|Cannot open "%1" for writing: %2
EXPORT_CANNOT_WRITE|Cannot write "%1": %2
LEGEND_MORE|and %1 more
DATA_SET|data set %1
DATA_SET_OF|data set %1 of %2
SIM_TIME_DATA_SET|Results available till: %TIME s in data set %1 of %2
SIM_STOPPED_IN_SET|Simulation stopped by the user in data set %1 of %2 at %3 s; the results so far are kept.
SIM_ENGINE_SAID|%1 reported:
SIM_MORE_ERRORS|... and %1 more error lines (Terminal page).
WARN_REVERSE|%1: fitted reverse rates depart from the equilibrium constant at the start temperature, by up to %2 %. The preprocessor fits each reverse rate at two temperatures, so the chemistry in between runs a little off its equilibrium (an ignition may come a few per cent early). To take every reverse rate from the equilibrium constant, %3 and run again; otherwise nothing needs doing.
WARN_THERMO|%1: %2. The properties of these species are extrapolated beyond their thermodynamic data, so the results there are less certain. Check the temperatures on the Options page, or give thermodynamic data that cover them (Files page).
WARN_INPUT|%1: %2. Lines of the input texts are read otherwise than they look (tabs, long lines, line ends). Check the lines named in the listing (Terminal page) on the Files page.
WARN_NUMBER|%1: %2. Numbers are read or carried otherwise than written. Check the values named in the listing (Terminal page).
WARN_OTHER|%1: %2. See the listing on the Terminal page.
LISTING_CUT|[... %1 earlier characters not shown: the tab keeps the last %2]\n[Save Listing... saves the whole listing of the last run]
LISTING_NOT_WHOLE|The whole listing of %1 was not kept (see the log); only its last part is shown on the Terminal page.
SAVE_LISTING|Save Listing...
SAVE_LISTING_TITLE|Save the whole listing
SAVE_LISTING_FAILED|The listing was not saved.
NO_LISTING|%1 has no listing yet: it has not run since the front end started.
RUN_FOLDER_NOT_WRITTEN|The file "%1" cannot be written in the run folder (%2). The results of the last run are kept.
SIM_NOT_STARTED_FOLDER|The simulation did not start.
RUN_FOLDER_NOT_OURS|The run folder "%1" is no longer the one this front end made: %2 Nothing in it has been removed or written, and the results of the last run are kept. No new run folder could be made: %3. Make room in the system's temporary folder (or make it writable) and run again.
RUN_FOLDER_NONE_NEW|this front end makes run folders only with its main window
ROUNDED_NOTE|written as %1
ROUNDED_FOR_FIELD|The preprocessor reads this number from a field of ten columns: %1 is written into the configuration as %2, the closest number that fits. Type fewer digits to have the number written as typed.
RUN_FOLDER_REPLACED|another folder stands in its place.
SIM_STOPPED_BEFORE|Stopped by the user before the simulation started (in the preprocessor); no new results.
STOPPED_BEFORE_FORMAT|Stopped before the simulation
STOPPED_EARLY_FORMAT|Stopped before the first result
AXIS_SCALED|%1 × %2
AXIS_SPECIES|%1 (%2)
TREE_PROJECT_FILE|%1 (made from the scheme "%2")
REVSIM_ON_PAGE|switch on the option REVSIM ("%1", %2) on the Options page
REVSIM_IN_CONFIG|add the option REVSIM to the OPTIONS block of the Config text on the Files page (the Options page of this project has no row for it; a later change there asks before it rewrites that block, and No keeps the option): %1
REVSIM_ROW_ON_NOT_IN_CONFIG|add the option REVSIM to the OPTIONS block of the Config text on the Files page: its row on the Options page ("%1", %2) is on, but a run takes the Config text, which does not follow the Options page and does not hold it: %3
REVSIM_LINE_CHANGED|make the line that begins "%1" read "%2" (the name REVSIM in the first six columns of a free item of ten columns, the value columns blank)
REVSIM_LINE_ADDED|put the line "%1" before the END line of that block
REVSIM_NO_BLOCK|put the lines "OPTIONS", "REVSIM   /" and "END" before the SPECIES block
WARN_DUPLICATE|%1: %2. These reactions are written twice, with the same educts and products: each line is a reaction of its own and their rates add up, so a reaction entered twice by mistake runs twice as fast. Where the mechanism does not mean them as duplicates, remove one line of each pair (Mechanism, Files page).
CONFIG_REPLACE_DAMAGED|Replace its OPTIONS, SPECIES and CONDITIONS blocks with the values of the Options page?\nNo keeps the text as read from the file.
CONFIG_DIFFERS_BECAUSE|The Config text differs from the Options page because %1.
CONFIG_CAUSE_TEXT_DAMAGED|it failed its check when the project was opened (the project file is damaged in it; it is kept as read and may hold a changed character)
CONFIG_CAUSE_OPTIONS_DAMAGED|the project file was damaged in the options named when it was opened, whose values on the Options page are those read or set then
CONFIG_CAUSE_TYPED|it holds lines typed by hand that the Options page does not write
CONFIG_CAUSES_AND|, and because
CONFIG_KEEPS_TYPED|No keeps the text as typed.
CONFIG_KEEPS_READ|No keeps the text as read from the file.
CONFIG_YES_DROPS|Yes removes or changes these lines of the text:
CONFIG_DROPS_MORE|  and %1 more lines
SIM_FAILED_KEPT|The results of the run before are kept: the Results and Graph 2D pages show them, and Save stores them.
SIM_FAILED_ROWS|The rows this run wrote before it failed (%1) are in the file %2 of the run folder (Project > Show temporary folder) until the next run.
SIM_FAILED_ROWS_SHOWN|The Results and Graph 2D pages show the rows this run wrote before it failed (%1); there were no results before it.
SIM_TIME_FAILED_KEPT|%1 (the results of the run before: the last run failed)
PAGE_VALUE_NOT_IN_CONFIG|"%1" %2 (the Config text does not hold it)
PAGE_VALUE_CONFIG_HAS|"%1" %2 (the Config text has %3)
OPTIONS_NOT_FOLLOWED|The Config text (Files page) does not follow this page, and a run takes the Config text: the values marked above are not run. To run them, type them into the Config text on the Files page; after an edit there, the next change on this page asks again whether to rewrite its blocks.
PAGE_ROW_NOT_RUN|Not run: the Config text (Files page), which a run takes, has %1.
PAGE_ROW_NOT_IN_CONFIG|Not run: the Config text (Files page), which a run takes, does not hold this item.
SIM_PAGE_NOT_RUN|The run took the Config text (Files page), which does not follow the Options page: these values of the Options page were not run:\n%1
SIM_FAILURE_CHECK_TEXT|%1Please check %3 and the console output in the tabs %2 of the Terminal page.
SIM_INCOMPLETE|Simulation results incomplete!
TEXT_ON_FILES_PAGE|the %1 text on the Files page
STEP_BEYOND_LAST|There is no step %1: the steps of these results go from 0 to %2. Step %3 stays chosen.
NUMBER_OUT_OF_RANGE|"%1" is out of range: the programs take numbers from about 2.2E-308 to 1.8E+308 in size, and 0.
RUN_FOLDER_LOST|The run folder %1 was replaced during the run: %2 The programs went on in the folder they started in, which the front end no longer reaches: what it read of their results and listings is incomplete, so the results of this run are not taken (the Results and Graph 2D pages do not show them, and Save does not store them). Run again: the next run gets a new run folder.
AMOUNT_NEGATIVE|"%1" is negative: the amount of a species in the mixture cannot be below 0.
SIM_TIME_NOT_TAKEN|%1 (the results of the run before: those of the last run were not taken, as its run folder was replaced)
NOT_TAKEN_FORMAT|Results not taken
RUN_FOLDER_GONE|nothing stands in its place.
SIM_LINE_OF_TEXT|"%1" is line %2 of the %3 text on the Files page: "%4"
SHOW_LINE|Show line %1 of the %2 text
TEXT_POSITION|Line %1, column %2
TEXTS_ON_FILES_PAGE|the %1 texts on the Files page
TEXT_IS_EMPTY| (the %1 text is empty)
TEXTS_ARE_EMPTY| (the %1 texts are empty)
CONFIG_REPLACE_DECLINED|The Config text lacks values of the Options page that an earlier answer No kept out of it. Replace its OPTIONS, SPECIES and CONDITIONS blocks with the values of the Options page?\nNo keeps the text as typed.
MARKED_IN_CLOSED_GROUPS|Rows marked are in closed groups (%1): open them to see the rows.
SCAN_REST_MANY|The CONDITIONS blocks of data sets 2 to 2 stay as typed: change them
SCAN_REST_ONE|The CONDITIONS block of data set 2 stays as typed: change it
EXPORT_DATA_TITLE|Export Data
PRJ_CHANGED_ON_DISK|The project file has been changed since this project was opened or saved.
PRJ_CHANGED_ON_DISK_INFO|%1\nAnother front end or another program has written it. Overwrite it with this project (what the other one wrote is lost), save this project as another file, or cancel?
OVERWRITE|Overwrite
SAVE_AS|Save As...
NO_STEP_CHOSEN|No step chosen (step 0: the whole table)
GRAPH_DEFAULT_CURVE|Drawn until curves of your own are added (Add Graph)
RUN_FOLDER_NONE|No run folder could be made: %1. Make room in the system's temporary folder (or make it writable) and run again.
REPLACE_LOSES_TYPED|\n\nOpening another project keeps the value stored before in this project; the typed text is lost.
REPLACE_STOPS_RUN|The project is replaced only after the simulation has been stopped. The results it has written so far are kept in the current project, which can then be saved.
PRJ_FILE_UNCHANGED|The project file has not been changed.
PRJ_FILE_NOT_WRITTEN|No project file has been written.
PRJ_SAVE_ELSEWHERE|Save the project into another folder with Save As...
SIM_SUCCESS_DEFAULT_CURVE|The temperature over time is drawn on the Graph 2D page; choose further curves there. The values are on the Results page.
SIM_SUCCESS_OWN_CURVES|The Graph 2D page draws your curves with these results. The values are on the Results page.
SIM_SUCCESS_NO_CURVE|The values are on the Results page; the Graph 2D page draws none of your curves (switch one on, or choose its X-Axis and Y-Axis, there).
PROFILE_NOTICE|The profile "%1" cannot take effect: the engine starts every data set from the initial state of the configuration (Options page and Config text), not from a profile.
PROFILE_NOTICE_INFO|The profile is written to the end of the state-block file %1 in the run folder, which the engine rewrites and never reads.
SPECIES_MARKS_LOST|The marks of the species ("*", "+", ">" or "$" behind a name in the SPECIES block) were held by the Config text alone and are lost with it: the SPECIES block is written without marks, and options that act on marked species (GSENS, LSENS) find none. Mark the species again in the SPECIES block of the Config text (Files page).
SPECIES_MARKS_NOT_HELD|The Config text holds no SPECIES block, and so no marks of the species ("*", "+", ">" or "$" behind a name in that block), which only that block holds: the block is written anew without marks, and options that act on marked species (GSENS, LSENS) find none. Mark the species again in the SPECIES block of the Config text (Files page).
SPECIES_NUMBER_LOST|The option "%1" (%2) holds %3, the number of a species in the order of a SPECIES block that the project file does not hold (its Config text is lost or has none): the block is written anew in the order of the project's species, where %3 is %4. If it meant another species, set the option on the Options page to that species' number (its field names the species); the next run asks first.
SPECIES_NUMBER_ZERO|0 (species 1)
NUMBERS_ASK|A number that points into the species may name another species than it was set for. Run with the species it names now?
NUMBERS_RUN|Run with these species
SPECIES_NOTE|species %1
SPECIES_NOTE_TEMPERATURE|the temperature
SPECIES_NOTE_TIP|The run counts the species in the order of the SPECIES block of the Config text (Files page); a number beyond them stands for the temperature.
SPECIES_NOTE_SLIP|fix Config line %1
CONFIG_SLIP_NO_END|Line %1 of the Config text ("%2") is the heading of the %3 block, but it stands inside the %4 block of line %5, which has no END line before it: the preprocessor reads it as a line of the %4 block and refuses the text. Write a line END after the last line of the %4 block (Files page).
CONFIG_SLIP_END_COLUMN|Line %1 of the Config text ("%2") is the END line of the %3 block of line %4 written off column 1, which the preprocessor does not read as the end of the block: write END in column 1 (Files page).
CONFIG_SLIP_OPTIONS_FIRST|Line %1 of the Config text ("%2") stands above the OPTIONS block of line %3, which the preprocessor reads only as the first block of the text (comment lines may stand above it): move the OPTIONS block to the top (Files page).
CONFIG_SLIP_WAITS|The blocks of the Config text are not rewritten from the Options page until this is mended: a rewrite would be read otherwise than the text as it stands. The values of the Options page are kept and are written at the next change after the mend.
CONFIG_BLOCKS_MOVED|The Config text held the %1 above the OPTIONS block (lines %2 to %3), as an earlier release wrote a block it found deleted, where the preprocessor does not read it: it has been moved below the OPTIONS block, as it was. Nothing else in the text has changed.
OPENED_OPTIONS_DAMAGED|The Config text does not match the Options page, which holds the damaged values named above: a run uses the Config text as it stands (Files page). Check those values; a change on the Options page rewrites the blocks of the Config text after asking.
OPENED_TEXT_DAMAGED|The Config text failed its check (the project file is damaged in it, see above): its blocks differ from what the Options page would write, perhaps by the damage, and a run uses the Config text as it stands (Files page). Check it; a change on the Options page rewrites its blocks after asking.
OPENED_SCAN|The Config text holds %1 data sets (CONDITIONS blocks), and its blocks differ from what the Options page would write: a run uses the Config text as it stands (Files page). A change on the Options page asks before it rewrites the blocks of data set 1.
OPENED_EDITED|The Config text was edited by hand: its blocks differ from what the Options page would write, and a run uses the Config text as it stands (Files page).
OPENED_TYPED_LINES|The Config text also holds lines typed by hand that the Options page does not write: %1.
OPENED_FAILED_RUN|The stored results are those of a failed run: %1
OPENED_OTHER_SETTINGS|The stored results were computed from other settings than those the project now holds (options or the texts Config, Mechanism or Them Data were changed after the run): run it again for results of these settings.
OPTION_VALUE_RESET_DAMAGED|The option "%1" (%2) fails its check: the file is damaged in it. Its value "%3" is not one its field takes: it is set to "%4". Set it on the Options page.
OPTION_VALUE_RESET|The option "%1" (%2) holds "%3", which its field does not take: it is set to "%4". Set it on the Options page.
OPTION_NOT_IN_MENU|"%1" is no value of the menu of this option.
SCALE_NOT_A_NUMBER|"%1" is not a number (examples: 1, 0.001, 1e-3).
CELL_IN_ROW|%1 in row %2 of the %3
CURVE_TABLE|curve table (Graph 2D page)
OPENED_TEXTS_CUT_OFF|The %1 stored texts that could not be read are among those a project stores last; of those, the project now lacks: %2. Make them again (a run, Add Profile on the Results page, the curves of the Graph 2D page) and save.'''.split('\n')
from xml.sax.saxutils import escape
assert len(rows) == 345
out = ['<?xml version="1.0" encoding="UTF-16"?>',
       '<!-- Texts of the front end by identifier: English (shown), German and Russian. -->',
       '<translations>']
for r in rows:
    i, en = r.split('|', 1)
    en = en.replace('\\n', '\n')  # a line break in a text
    out.append('  <tag id="%s">' % i)
    out.append('    <en>%s</en>' % escape(en))
    out.append('    <de>%s</de>' % escape(en))
    out.append('    <ru>%s</ru>' % escape(en))
    out.append('  </tag>')
out.append('</translations>')
import os
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'translate.xml'), 'wb').write(b'\xff\xfe' + ('\n'.join(out) + '\n').encode('utf-16-le'))
