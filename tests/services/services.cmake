# Local peers shared by tests through CTest fixtures.

# STS, Glue and instance metadata.
divero_add_service_fixture(moto COMMAND moto_server -H 127.0.0.1 -p {port})
