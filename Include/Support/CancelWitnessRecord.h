/* The witness that a test host exports as "Orlek_cancelWitness": it numbers, in one sequence, each
   cancelable call's entry read of its handle's cancel count, each cancel's count, each clear of a handle's
   diagnostic records and each exported call's exit from the driver. */
#pragma once

/* Shared with the test hosts: plain C, no namespace. */
#include <stdint.h>

/* What a number was given to. */
#define ORLEK_WITNESSED_ENTRY 1
#define ORLEK_WITNESSED_CANCEL 2
#define ORLEK_WITNESSED_CLEAR 3
#define ORLEK_WITNESSED_EXIT 4

struct orlek_cancel_witness
{
    /* Called on the thread that made the step, after it: in_kind says which step; in_key names the
       handle: for an entry or a cancel the address of the handle's cancel count, for a clear or an exit
       the handle the application holds (null for a clear of records whose handle was not made yet);
       in_sequence is the step's number in the one sequence of the process (from 1; a step made after
       another has a higher number); in_count the count the entry read or the cancel made (0 for a
       clear or an exit). A clear is told while its records' lock is still held: a reader that finds
       the records cleared finds the clear told. */
    void (*m_witnessed)(int in_kind, const void* in_key, uint64_t in_sequence, uint32_t in_count);
};
