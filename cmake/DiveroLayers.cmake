# The layer graph: each layer, its folders, the layers it uses directly below it, its system libraries.
#
# A layer links only what it uses below it, so a call upwards fails the link of
# every program that reaches it, and tests/tools/check_include_directions.py
# fails on an include upwards. A new folder with sources needs no more than its
# layer's line here. Layers are declared bottom-up.

divero_layer(DiveroSupport        DIRS Support Tools Include/Support
                                  LIBS ICU::uc ICU::i18n ICU::data Threads::Threads ${CMAKE_DL_LIBS})
# Our compact AWS layer takes nothing from the driver but the support runtime's waits (how often a
# waiting request looks at its cancel).
divero_layer(DiveroAwsCore        DIRS AwsCore
                                  USES DiveroSupport
                                  LIBS CURL::libcurl OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB EXPAT::EXPAT Threads::Threads)
divero_layer(DiveroDSI            DIRS DSI
                                  USES DiveroSupport
                                  LIBS EXPAT::EXPAT)
divero_layer(DiveroConversion     DIRS Conversion
                                  USES DiveroSupport)
divero_layer(DiveroBulk           DIRS Bulk
                                  USES DiveroDSI DiveroConversion)
divero_layer(DiveroServiceClients DIRS ServiceClients
                                  USES DiveroAwsCore)
divero_layer(DiveroDriverSupport  DIRS DriverSupport DriverIamSupport
                                  USES DiveroDSI DiveroServiceClients DiveroAwsCore DiveroSupport
                                  LIBS OpenSSL::Crypto CURL::libcurl EXPAT::EXPAT)
divero_layer(DiveroDriver         DIRS Divero
                                  USES DiveroDriverSupport DiveroDSI DiveroServiceClients DiveroAwsCore DiveroSupport)
divero_layer(DiveroODBC           DIRS ODBC
                                  USES DiveroDSI DiveroConversion DiveroBulk DiveroSupport)

# The deliberate upward references, and the only ones: a lower layer declares a
# function that a layer above defines, so that the lower layer holds the
# machinery while the family it serves (a data source, thousands of converter
# cells) grows above it without the lower layer knowing each member.
#
# DSIDriverFactory (DSI/DSIDriverFactory.h): the process start-up in DSI asks
# the data source for its driver. The data source defines it: the Divero driver
# in libdiveroodbc.so; in a test program that does not link the driver, the
# fake data source of tests/fakes. Keep it alone in its file, so a program
# that links the fake never pulls in a second one.
divero_data_source_hook(DiveroDSI DiveroDriver)
# The converter-table fillers (Include/Support/ConverterTables.h): the converter
# factory lives in Support beside the typed values it converts; Conversion
# fills its tables cell by cell.
divero_upward_hook(DiveroSupport DiveroConversion)
# The bulk converter factory that DSIConnection::GetSqlToCBulkConverterFactory
# makes: declared in DSI, defined in Bulk, whose converters are built over
# DSI and Conversion.
divero_upward_hook(DiveroDSI DiveroBulk)
