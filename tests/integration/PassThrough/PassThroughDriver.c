/* The library a driver manager loads in the test library's place, for tests that judge a call from its
   begin: a driver manager's own work on a call (some 200 us of a new thread's time) comes before the
   driver's export, and a cancel that lands there is no cancel of the driver's. Each export jumps to the
   test library's own, arguments untouched; every call that a cancel may end first numbers its begin in
   the host's witness (Orlek_cancelWitness), at its first instructions, before it touches anything of its
   own or of the driver's: the test library reads its count of cancels some instructions later, unless
   something of its own comes first. */
#define _GNU_SOURCE
#include "Support/CancelWitnessRecord.h"

#include <dlfcn.h>
#include <stddef.h>
#include <stdio.h>

#ifndef PASS_THROUGH_DRIVER
#error "PASS_THROUGH_DRIVER names the library whose exports this one forwards"
#endif

#define EXPORTED __attribute__((visibility("default")))

/* The driver's exports, found when this library is loaded; the stubs jump through them. */
#define PASS_THROUGH(Name) __attribute__((visibility("hidden"))) void* g_forward_##Name = NULL;
#define NUMBERED(Name, HandleRegister) PASS_THROUGH(Name)
#include "PassThroughFunctions.def"
#undef NUMBERED
#undef PASS_THROUGH

static void* s_driver = NULL;
static struct orlek_cancel_witness* s_witness = NULL;

/* Called by the numbered stubs before anything else of the call: touches nothing of this library's
   thread-locals nor of the driver's. */
__attribute__((visibility("hidden"), used)) void PassThrough_NumberBegin(const void* in_handle)
{
    struct orlek_cancel_witness* witness = s_witness;
    if (NULL != witness)
    {
        witness->m_witnessed(ORLEK_WITNESSED_BEGIN, in_handle, orlek_witness_number(witness), 0);
    }
}

/* A jump, so that any export's arguments (in registers and on the stack) reach the driver as they came; in
   a section pushed and popped, so that what the compiler places after it stays where it expects. */
#define PASS_THROUGH(Name)                                                                             \
    __asm__(".pushsection .text\n.globl " #Name "\n.type " #Name ", @function\n" #Name               \
            ":\n\tjmp *g_forward_" #Name "(%rip)\n.size " #Name ", .-" #Name "\n.popsection\n");
/* A numbered export first saves the argument registers (no ODBC function takes floating-point arguments,
   and those on the stack stay where they are), numbers the begin with the handle its caller named, puts
   the registers back and jumps as the others do: one stub for every signature. The six pushes and the
   eight bytes below keep the stack aligned for the call. */
#define NUMBERED(Name, HandleRegister)                                                                 \
    __asm__(".pushsection .text\n.globl " #Name "\n.type " #Name ", @function\n" #Name ":\n"         \
            "\tpushq %rdi\n\tpushq %rsi\n\tpushq %rdx\n\tpushq %rcx\n\tpushq %r8\n\tpushq %r9\n"       \
            "\tsubq $8, %rsp\n\tmovq %" #HandleRegister ", %rdi\n\tcall PassThrough_NumberBegin\n"    \
            "\taddq $8, %rsp\n"                                                                         \
            "\tpopq %r9\n\tpopq %r8\n\tpopq %rcx\n\tpopq %rdx\n\tpopq %rsi\n\tpopq %rdi\n"             \
            "\tjmp *g_forward_" #Name "(%rip)\n.size " #Name ", .-" #Name "\n.popsection\n");
#include "PassThroughFunctions.def"
#undef NUMBERED
#undef PASS_THROUGH

__attribute__((constructor)) static void LoadDriver(void)
{
    s_driver = dlopen(PASS_THROUGH_DRIVER, RTLD_NOW | RTLD_LOCAL);
    if (NULL == s_driver)
    {
        fprintf(stderr, "pass-through: cannot load %s: %s\n", PASS_THROUGH_DRIVER, dlerror());
        return;
    }
#define PASS_THROUGH(Name) g_forward_##Name = dlsym(s_driver, #Name);
#define NUMBERED(Name, HandleRegister) PASS_THROUGH(Name)
#include "PassThroughFunctions.def"
#undef NUMBERED
#undef PASS_THROUGH
    struct orlek_cancel_witness* witness = (struct orlek_cancel_witness*)dlsym(RTLD_DEFAULT, "Orlek_cancelWitness");
    s_witness = ((NULL != witness) && (NULL != witness->m_witnessed)) ? witness : NULL;
}

__attribute__((destructor)) static void UnloadDriver(void)
{
    if (NULL != s_driver)
    {
        dlclose(s_driver);
    }
}
