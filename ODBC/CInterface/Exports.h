// What the files of exported ODBC functions share: the export mark and the function ids.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

// The library is built with hidden symbols; only these functions leave it
// (the linker's version script lists the same names).
#define ORLEK_ODBC_EXPORT extern "C" __attribute__((visibility("default")))
