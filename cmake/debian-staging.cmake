# Run by CPack on the staged tree before the .deb is made: Debian wants the
# manual page and the changelog compressed with gzip -9n.
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(COPY_FILE ${CPACK_OPENPROBE_CHANGELOG} ${staged}/${CPACK_OPENPROBE_DOC}/changelog)
foreach(file ${staged}/${CPACK_OPENPROBE_MAN_PAGE} ${staged}/${CPACK_OPENPROBE_DOC}/changelog)
  execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
