#pragma once
// The least of the network pump that the main loop and the frame tick call until the connection
// registry arrives; it brings the same two names and this file is then deleted.

// One pass over the connections.
void PumpNetwork();
// Sends the keep-alive ping when due.
void SendKeepAlivePing();
