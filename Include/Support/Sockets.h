// One receive, one send or a close on a socket, traced.
#pragma once

// A receive or send answers the byte count, 0 (peer gone), -1 (error) or -2 (would block);
// an interrupted call is made again.
int sock_recv(int in_socket, void* out_buffer, int in_size);
int sock_send(int in_socket, const void* in_data, int in_size);

// -1 is ignored.
void sock_close(int in_socket);
