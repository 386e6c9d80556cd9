/* Fills a step record in plain C: the record's header is what a C host includes. */
#pragma once

#include "Support/StepRecord.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The prefix is cut to the record's room. */
void step_record_init(struct orlek_step_record* out_record, int in_socket, const char* in_prefix);

#ifdef __cplusplus
}
#endif
