/* The witness that a test host exports as "Orlek_cancelWitness": it numbers, in one sequence, each call's
   begin as the host (or a library of the host's standing between a driver manager and the driver) makes
   it, each cancelable call's entry read of its handle's cancel count, each cancel's count, each clear of a
   handle's diagnostic records and each exported call's exit from the driver. */
#pragma once

/* Shared with the test hosts: plain C, no namespace. */
#include <sched.h>
#include <stdint.h>

/* What a number was given to. */
#define ORLEK_WITNESSED_ENTRY 1
#define ORLEK_WITNESSED_CANCEL 2
#define ORLEK_WITNESSED_CLEAR 3
#define ORLEK_WITNESSED_EXIT 4
/* The application's call, numbered by the host right before it calls the export (or by the library that
   the driver manager loads in the driver's place, at its export's first instruction): nothing of the
   driver has run for the call yet. */
#define ORLEK_WITNESSED_BEGIN 5

struct orlek_cancel_witness
{
    /* Called on the thread that made the step, after it: in_kind says which step; in_key names the
       handle: for an entry or a cancel the address of the handle's cancel count, for a clear, an exit or
       a begin the handle the caller holds (null for a clear of records whose handle was not made yet);
       in_sequence is the step's number in the one sequence of the process (from 1; a step made after
       another has a higher number); in_count the count the entry read or the cancel made (0 for the
       others). A clear is told while its records' lock is still held: a reader that finds the records
       cleared finds the clear told. */
    void (*m_witnessed)(int in_kind, const void* in_key, uint64_t in_sequence, uint32_t in_count);
    /* The one sequence, owned by the host so that the host numbers its own steps in it, and the flag that
       makes a count's read or increment and the taking of its number one step. Touched only through the
       functions below (atomic built-ins, shared by C and C++). */
    int m_isStepTaken;
    uint64_t m_sequence;
};

/* Takes the step: held for a few memory operations only, with nothing else taken inside, so a thread that
   finds it held waits for a few instructions of another (or gives its CPU to that thread, preempted
   there). */
static inline void orlek_witness_take_step(struct orlek_cancel_witness* io_witness)
{
    while (__atomic_exchange_n(&io_witness->m_isStepTaken, 1, __ATOMIC_ACQUIRE))
    {
        while (__atomic_load_n(&io_witness->m_isStepTaken, __ATOMIC_RELAXED))
        {
            sched_yield();
        }
    }
}

/* The step's number; ends the step. */
static inline uint64_t orlek_witness_end_step(struct orlek_cancel_witness* io_witness)
{
    const uint64_t number = ++io_witness->m_sequence;
    __atomic_store_n(&io_witness->m_isStepTaken, 0, __ATOMIC_RELEASE);
    return number;
}

/* A step that reads or changes nothing but its own number. */
static inline uint64_t orlek_witness_number(struct orlek_cancel_witness* io_witness)
{
    orlek_witness_take_step(io_witness);
    return orlek_witness_end_step(io_witness);
}
