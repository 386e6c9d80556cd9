/* A small ODBC client on iODBC, loaded at run time (its headers cannot sit beside unixODBC's).
 *
 *   iodbc_client LIBIODBC CONNECTION-STRING [SQL]
 * Connects through SQLDriverConnectW (iODBC's SQLWCHAR is 4 bytes), prints "connected", runs SQL
 * when given and prints each row's columns, as UTF-8 text, separated by "|"; a failure prints
 * the diagnostic as "SQLSTATE: message" and ends with status 1. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Without the ODBC headers these widths are the binary contract with the loaded library: a 16-bit
   return code, pointer-sized handles and 4-byte characters. */
typedef int16_t Return;
typedef void* Handle;
typedef uint32_t WideChar;

enum { HANDLE_ENV = 1, HANDLE_DBC = 2, HANDLE_STMT = 3, ATTR_ODBC_VERSION = 200, OV_ODBC3 = 3,
       DRIVER_NOPROMPT = 0, NTS = -3, NO_DATA = 100, C_WCHAR = -8, NULL_DATA = -1 };

/* dlsym returns an untyped pointer, so the compiler cannot catch a parameter list that differs
   from the library's function; a change here must follow the ODBC signature exactly. */
typedef Return (*AllocHandleFn)(int16_t, Handle, Handle*);
typedef Return (*SetEnvAttrFn)(Handle, int32_t, void*, int32_t);
typedef Return (*DriverConnectWFn)(Handle, void*, WideChar*, int16_t, WideChar*, int16_t, int16_t*, uint16_t);
typedef Return (*ExecDirectWFn)(Handle, WideChar*, int32_t);
typedef Return (*NumResultColsFn)(Handle, int16_t*);
typedef Return (*FetchFn)(Handle);
/* The long parameters stand in for SQLLEN, which fits where long is as wide as a pointer, as on
   64-bit Linux. */
typedef Return (*GetDataFn)(Handle, uint16_t, int16_t, void*, long, long*);
typedef Return (*GetDiagRecWFn)(int16_t, Handle, int16_t, WideChar*, int32_t*, WideChar*, int16_t, int16_t*);

/* main sets this before the first lookup, and Function depends on it. */
static void* s_library;

/* A missing name ends the process with status 2, so callers cast and call the result without a
   null check. Status 1 is left to failed ODBC calls. */
static void* Function(const char* in_name)
{
    void* function = dlsym(s_library, in_name);
    if (!function)
    {
        fprintf(stderr, "no %s in the driver manager\n", in_name);
        exit(2);
    }
    return function;
}

/* UTF-8 to NUL-terminated UTF-32. */
static WideChar* Widen(const char* in_text)
{
    size_t length = strlen(in_text);
    /* A code point takes at least one byte, so one unit per input byte is enough; the extra zeroed
       unit is the terminator. */
    WideChar* out = calloc(length + 1, sizeof(WideChar));
    size_t n = 0;
    for (const unsigned char* p = (const unsigned char*)in_text; *p;)
    {
        uint32_t c = *p;
        /* The lead byte gives the number of continuation bytes, and the mask keeps its payload
           bits. For C3 A9, extra is 1, C3 leaves 3, and (3 << 6) | 0x29 gives 0xE9. */
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        ++p;
        /* Testing *p as well stops a sequence cut short at the terminator, so the outer loop does
           not run past the string. */
        for (int i = 0; i < extra && *p; ++i, ++p)
        {
            c = (c << 6) | (*p & 0x3F);
        }
        out[n++] = c;
    }
    return out;
}

/* UTF-32 units to UTF-8 on stdout. */
static void PrintWide(const WideChar* in_text, size_t in_units)
{
    for (size_t i = 0; i < in_units; ++i)
    {
        uint32_t c = in_text[i];
        if (c < 0x80)
        {
            putchar((int)c);
        }
        else if (c < 0x800)
        {
            putchar(0xC0 | (c >> 6)), putchar(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            /* U+20AC, for example, comes out as E2 82 AC: the top 4 bits, then two groups of 6. */
            putchar(0xE0 | (c >> 12)), putchar(0x80 | ((c >> 6) & 0x3F)), putchar(0x80 | (c & 0x3F));
        }
        else
        {
            putchar(0xF0 | (c >> 18)), putchar(0x80 | ((c >> 12) & 0x3F));
            putchar(0x80 | ((c >> 6) & 0x3F)), putchar(0x80 | (c & 0x3F));
        }
    }
}

/* The return value is always 1, so callers can pass it on as the exit status. in_type must name
   the kind of in_handle. */
static int Fail(int16_t in_type, Handle in_handle, const char* in_what)
{
    GetDiagRecWFn getDiagRec = (GetDiagRecWFn)Function("SQLGetDiagRecW");
    WideChar state[6] = {0};
    WideChar message[1024] = {0};
    int32_t native = 0;
    int16_t length = 0;
    printf("%s failed\n", in_what);
    if (getDiagRec(in_type, in_handle, 1, state, &native, message, 1024, &length) >= 0)
    {
        PrintWide(state, 5);
        printf(": ");
        /* On truncation the length is that of the full message, so it is capped at the 1023 units
           that fit before the terminator. */
        PrintWide(message, length < 1024 ? (size_t)length : 1023);
        printf("\n");
    }
    return 1;
}

static int PrintRows(Handle in_statement)
{
    int16_t columns = 0;
    ((NumResultColsFn)Function("SQLNumResultCols"))(in_statement, &columns);
    FetchFn fetch = (FetchFn)Function("SQLFetch");
    GetDataFn getData = (GetDataFn)Function("SQLGetData");
    /* At 65536 units of 4 bytes this takes 256 KiB, which static storage keeps off the stack. Each
       column overwrites it, so a cell is printed before the next is read. */
    static WideChar cell[65536];
    Return result;
    /* 0 is success and 1 is success with information; both deliver a row. Any other result ends
       the loop and is judged after it. */
    while ((result = fetch(in_statement)) == 0 || result == 1)
    {
        for (uint16_t column = 1; column <= (uint16_t)columns; ++column)
        {
            long indicator = 0;
            if (getData(in_statement, column, C_WCHAR, cell, sizeof(cell), &indicator) < 0)
            {
                return Fail(HANDLE_STMT, in_statement, "SQLGetData");
            }
            printf(column > 1 ? "|" : "");
            /* This test must come before the division below, where -1 cast to size_t would become
               a huge unit count. */
            if (indicator == NULL_DATA)
            {
                printf("NULL");
            }
            else
            {
                /* The indicator counts bytes without the terminator: 12 bytes are 3 units. */
                PrintWide(cell, (size_t)indicator / sizeof(WideChar));
            }
        }
        printf("\n");
    }
    return result == NO_DATA ? 0 : Fail(HANDLE_STMT, in_statement, "SQLFetch");
}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: %s LIBIODBC CONNECTION-STRING [SQL]\n", argv[0]);
        return 2;
    }
    /* RTLD_NOW makes unresolved functions fail here, where dlerror can report them, and not at a
       later call. */
    s_library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!s_library)
    {
        fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    AllocHandleFn allocHandle = (AllocHandleFn)Function("SQLAllocHandle");
    Handle environment = NULL, connection = NULL, statement = NULL;
    allocHandle(HANDLE_ENV, NULL, &environment);
    ((SetEnvAttrFn)Function("SQLSetEnvAttr"))(environment, ATTR_ODBC_VERSION, (void*)(intptr_t)OV_ODBC3, 0);
    /* The ODBC version has to be set on the environment before a connection is allocated from it. */
    allocHandle(HANDLE_DBC, environment, &connection);
    WideChar* text = Widen(argv[2]);
    /* Only negative results are failures, so a connect that returns 1 with a warning still goes
       on. */
    if (((DriverConnectWFn)Function("SQLDriverConnectW"))(connection, NULL, text, NTS, NULL, 0, NULL,
                                                          DRIVER_NOPROMPT) < 0)
    {
        return Fail(HANDLE_DBC, connection, "SQLDriverConnectW");
    }
    printf("connected\n");
    if (argc < 4)
    {
        return 0;
    }
    allocHandle(HANDLE_STMT, connection, &statement);
    WideChar* query = Widen(argv[3]);
    if (((ExecDirectWFn)Function("SQLExecDirectW"))(statement, query, NTS) < 0)
    {
        return Fail(HANDLE_STMT, statement, "SQLExecDirectW");
    }
    return PrintRows(statement);
}
