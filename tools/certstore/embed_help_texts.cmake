# Turns the help texts into C byte arrays: English as it stands, Japanese converted
# from UTF-8 (the form kept in the tree, readable in any editor) to Shift_JIS.
# Called as: cmake -DENGLISH=... -DJAPANESE=... -DOUTPUT=... -P embed_help_texts.cmake

function(bytes_as_initializer file variable)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n  " hex "${hex}")
  set(${variable} "${hex}" PARENT_SCOPE)
endfunction()

set(shift_jis ${OUTPUT}.sjis)
execute_process(
  COMMAND iconv -f UTF-8 -t SHIFT_JIS ${JAPANESE}
  OUTPUT_FILE ${shift_jis}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "iconv could not convert ${JAPANESE} to Shift_JIS")
endif()

bytes_as_initializer(${ENGLISH} english)
bytes_as_initializer(${shift_jis} japanese)
file(WRITE ${OUTPUT}.new
  "// Generated from tools/certstore/text by embed_help_texts.cmake; do not edit.\n"
  "namespace {\n"
  "constexpr unsigned char kHelpEnglish[] = {\n  ${english}\n};\n"
  "constexpr unsigned char kHelpJapanese[] = {\n  ${japanese}\n};\n"
  "}  // namespace\n")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new ${shift_jis})
