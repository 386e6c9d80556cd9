# Local peers shared by tests through CTest fixtures.

# STS, Glue and instance metadata: our own peer, standard library only, so the suite runs offline.
set(DIVERO_AWS_DIR ${CMAKE_CURRENT_LIST_DIR}/aws)
divero_add_service_fixture(aws COMMAND ${Python3_EXECUTABLE} ${DIVERO_AWS_DIR}/awsservice.py --port {port}
                                   --credentials ${DIVERO_AWS_DIR}/credentials.json)
# moto_server, where it is installed, checks that peer: the same calls to both must agree. Without
# it the fixture and the check report themselves skipped (the label "moto" counts them at the end).
divero_add_service_fixture(moto OPTIONAL COMMAND moto_server -H 127.0.0.1 -p {port})
divero_add_python_test(aws_peer_agreement SCRIPT ${DIVERO_AWS_DIR}/tests/test_agreement.py FIXTURES aws moto)
set_tests_properties(aws_peer_agreement PROPERTIES LABELS "unit;moto" SKIP_RETURN_CODE 77)
# What the peer refuses, as the services refuse it, and its Glue lists in pages.
foreach(part refusals paging)
  divero_add_python_test(aws_peer_${part} SCRIPT ${DIVERO_AWS_DIR}/tests/test_${part}.py FIXTURES aws)
endforeach()

# The Divero API and result stream over HTTPS, with its own CA (see divero/README.md).
# Glue requests other than the import status go on to the "aws" fixture.
set(DIVERO_SERVICE_DIR ${CMAKE_CURRENT_LIST_DIR}/divero)
# It runs in a region other than the SDK's default, so a client that does not sign for the
# configured region fails, and every unscripted query passes through QUEUED and RUNNING, so every
# test goes through the poll loop.
divero_add_service_fixture(divero
  COMMAND ${Python3_EXECUTABLE} ${DIVERO_SERVICE_DIR}/diveroservice.py --dir {dir}
          --region eu-west-1 --queued-seconds 0.05 --running-seconds 0.05)

# Tests of the service itself, so that a fault of the service is not taken for one of the driver.
foreach(part queries scripts catalog refusals paging error_forms robustness)
  divero_add_python_test(divero_service_${part}
    SCRIPT ${DIVERO_SERVICE_DIR}/tests/test_${part}.py FIXTURES divero)
endforeach()
divero_add_python_test(divero_service_glue_forwarding
  SCRIPT ${DIVERO_SERVICE_DIR}/tests/test_glue_forwarding.py FIXTURES divero aws)
divero_add_python_test(divero_service_sts_keys
  SCRIPT ${DIVERO_SERVICE_DIR}/tests/test_sts_keys.py FIXTURES divero aws)
divero_add_python_test(divero_service_lifecycle SCRIPT ${DIVERO_SERVICE_DIR}/tests/test_lifecycle.py)
divero_add_python_test(divero_service_bench_mode SCRIPT ${DIVERO_SERVICE_DIR}/tests/test_bench_mode.py)

# The same peers with keys that live 3 seconds (instance role, STS and SAML sign-ins alike), and a
# Divero service that checks requests against them: a query polled or fetched across their expiry
# runs only if the driver renews its keys inside that request.
divero_add_service_fixture(aws_brief_keys
  COMMAND ${Python3_EXECUTABLE} ${DIVERO_AWS_DIR}/awsservice.py --port {port}
          --credentials ${DIVERO_AWS_DIR}/credentials.json --key-seconds 3)
divero_add_service_fixture(divero_brief_keys
  COMMAND ${Python3_EXECUTABLE} ${DIVERO_SERVICE_DIR}/diveroservice.py --dir {dir} --aws-fixture aws_brief_keys
          --region eu-west-1 --queued-seconds 0.05 --running-seconds 0.05)
divero_add_python_test(divero_service_brief_keys
  SCRIPT ${DIVERO_SERVICE_DIR}/tests/test_brief_keys.py FIXTURES divero_brief_keys aws_brief_keys)

# A throwaway Kerberos realm with a client and "divero/localhost" (see kdc/kdc.py).
divero_add_service_fixture(kdc COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/kdc/kdc.py --dir {dir})

# Identity-provider login pages (AD FS, Okta, PingFederate) over HTTPS with their own CA (see idp/README.md).
set(DIVERO_IDP_DIR ${CMAKE_CURRENT_LIST_DIR}/idp)
divero_add_service_fixture(idp COMMAND ${Python3_EXECUTABLE} ${DIVERO_IDP_DIR}/idpservice.py --dir {dir})
divero_add_python_test(idp_service_flows SCRIPT ${DIVERO_IDP_DIR}/tests/test_flows.py FIXTURES idp aws)
