/* Fills a step record in plain C: the record's header is what a C host includes. */
#include "integration/Step/StepRecordInit.h"

#include <string.h>

void step_record_init(struct orlek_step_record* out_record, int in_socket, const char* in_prefix)
{
    memset(out_record, 0, sizeof(*out_record));
    out_record->socket = in_socket;
    strncpy(out_record->prefix, in_prefix, sizeof(out_record->prefix) - 1);
}
