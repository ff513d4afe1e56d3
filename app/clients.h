#pragma once
// Clients that stall or crowd the server.
//
// PAPPL 1.3 gives each client a thread, up to a number it works out from the open-file limit
// (half of it), and waits on a client with no time limit once its request has begun: clients
// that stop a few bytes into a request, or into its document, kept their threads for good, and
// once as many as that number of them had come (520 with a limit of 1,024 files), every other
// client waited (more than 60 s, or forever). And when it has as many clients as it takes it
// stops listening, and listens again only when its wait ends, up to 30 s later.
//
// Here a connection that sends or takes nothing for the client timeout (client-timeout=SECONDS,
// 10 by default) in the middle of a request is closed; PAPPL closes one that sends no request
// for 30 s itself. The open-file limit is raised as far as the process may (its hard limit; for
// root 65,536 files at least) before PAPPL works its number out, so that a crowd of clients
// leaves room for everyone else. And once PAPPL has had as many as it takes, the thread that
// runs it is woken (wakesignal, whose handler does nothing) as soon as one of them has gone, so
// that it listens again at once.
//
// The app stands in for libcups' httpAcceptConnection and httpClose, through which PAPPL takes
// and lets go of each client, to give the connection that timeout and to count them.
#include <pappl/pappl.h>
#include <pthread.h>
#include <signal.h>

#include <string>

constexpr int defaultclienttimeout = 10;  // seconds

const int wakesignal = SIGUSR2;

// Raises the open-file limit and sets the timeout, before the system is made. An error text,
// empty when good: the program must take PAPPL's clients through its functions.
std::string Boundclients(int seconds);

// Wakes the thread that runs the system whenever there is room for a client again.
void Watchclients(pappl_system_t* system, pthread_t runner);
