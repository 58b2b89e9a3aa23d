# cmake -DGROFF=PATH -DPAGE=NAME.1 -DTEXT=NAME.txt -P manual_text.cmake:
# writes a man page as plain text with CR LF line ends, for Windows, which
# has no man.
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${PAGE} OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
