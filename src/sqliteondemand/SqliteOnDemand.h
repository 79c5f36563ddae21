#pragma once

// SQLCipher, and the OpenSSL it is built on, loaded on a worker thread at the program's start instead of by the
// system's loader before main(): the program's windows come up while the two libraries are mapped and relocated.
//
// The program is linked with the functions of this library in place of SQLCipher's and OpenSSL's own: each calls
// the library's function of the same name, waiting for the libraries to be loaded the first time it is needed.
// Tools and tests link SQLCipher itself and do not use this.

namespace sqliteondemand {

// Starts loading the libraries, once; later calls do nothing. Any thread.
void LoadAhead();

} // namespace sqliteondemand
