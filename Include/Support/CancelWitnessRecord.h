/* The witness of cancels that a test host exports as "Orlek_cancelWitness": it numbers each cancelable
   call's entry read of its handle's cancel count and each cancel's count in one sequence. */
#pragma once

/* Shared with the test hosts: plain C, no namespace. */
#include <stdint.h>

/* What a number was given to. */
#define ORLEK_WITNESSED_ENTRY 1
#define ORLEK_WITNESSED_CANCEL 2

struct orlek_cancel_witness
{
    /* Called on the thread that made the step, after it: in_kind says which step, in_counter is the
       address of the handle's cancel count (it names the handle), in_sequence the step's number in the
       one sequence of the process (from 1; a step that read or raised a count after another has a
       higher number), in_count the count the entry read or the cancel made. */
    void (*m_witnessed)(int in_kind, const void* in_counter, uint64_t in_sequence, uint32_t in_count);
};
