# Writes the certificate store beside the programs from the host's trusted roots when
# there is none yet: a store the developer has made or changed with certstore is kept.
# The store format is what "openssl crl2pkcs7 -nocrl" writes (DER PKCS#7, certificates only).
# Arguments: -DOPENSSL=program -DBUNDLE=PEM bundle -DSTORE=store file.
if(EXISTS "${STORE}")
  return()
endif()
if(NOT EXISTS "${BUNDLE}")
  message(STATUS "No trusted roots at ${BUNDLE}: HTTPS and ssl: servers will be refused until "
                 "certificates are imported into ${STORE} with certstore")
  return()
endif()
execute_process(COMMAND "${OPENSSL}" crl2pkcs7 -nocrl -certfile "${BUNDLE}" -outform DER -out "${STORE}.part"
                RESULT_VARIABLE failed)
if(failed)
  file(REMOVE "${STORE}.part")
  message(WARNING "Could not write ${STORE} from ${BUNDLE}")
  return()
endif()
file(RENAME "${STORE}.part" "${STORE}")
