// The double-buffer manager: a producer thread fills the caller's buffers while the caller consumes earlier ones.
#pragma once

#include <cstdint>

// An opaque manager.
typedef void* DBMHandle;

// Fills in_buffer; 0 means that no more data will come (the buffer is not delivered).
typedef std::int32_t (*DBMRequestBufferCallback)(void* in_manager, void* in_userData, void* io_buffer);

// Calling order: DBMCreate; DBMAllowBufferToBePopulated once per buffer; the
// callback and user data; DBMBegin; then DBMGetNextBuffer, each buffer handed
// back with DBMAllowBufferToBePopulated once consumed; finally DBMStop, DBMJoin
// and DBMDestroy. Buffers belong to the caller and are never freed here.
extern "C" {

DBMHandle DBMCreate();

// Before DBMBegin to hand buffers in, afterwards to hand a consumed one back.
void DBMAllowBufferToBePopulated(DBMHandle in_manager, void* in_buffer);

void DBMSetRequestBufferCallback(DBMHandle in_manager, DBMRequestBufferCallback in_callback);

void DBMSetUserData(DBMHandle in_manager, void* in_userData);

// Fixes the bound at the number of buffers handed in and starts the producer;
// a second begin throws "ThreadAlreadyStarted".
void DBMBegin(DBMHandle in_manager);

// The next filled buffer in fill order, waiting until one is there; null when
// no more data will come or the manager was stopped (or never begun).
void* DBMGetNextBuffer(DBMHandle in_manager);

// Ends the producer within about 50 ms (or when a running callback returns) and
// hands null to a waiting consumer; buffers still waiting are dropped. Does
// nothing before DBMBegin.
void DBMStop(DBMHandle in_manager);

void DBMJoin(DBMHandle in_manager);

// Stops and joins the producer, then frees the manager.
void DBMDestroy(DBMHandle in_manager);
}
