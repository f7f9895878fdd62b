# Compresses a file as Debian ships pages and changelogs: -9, and -n for no name or time stamp in the header, so
# the same text always gives the same bytes.
# cmake -DIN=file -DOUT=file.gz -P gzip.cmake
execute_process(COMMAND gzip -9nc ${IN} OUTPUT_FILE ${OUT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed on ${IN}")
endif()
