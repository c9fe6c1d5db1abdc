/* The few platform types and constants the program names, for POSIX builds.
   Widths follow the platform: DWORD is 32 bits and WORD 16 bits on every
   target; handles, pointers and LPARAM are pointer-sized. */
#ifndef OPENPROBE_WINDOWS_H
#define OPENPROBE_WINDOWS_H

#include <stdint.h>

#define WINAPI
#define CALLBACK
#define MAX_PATH 260
#define FALSE 0
#define TRUE 1

typedef int BOOL;
typedef unsigned int UINT;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uintptr_t UINT_PTR;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef void *LPVOID;
typedef char *LPSTR;
typedef const char *LPCSTR;
typedef struct HWND__ *HWND;
typedef struct HINSTANCE__ *HINSTANCE;

#endif
