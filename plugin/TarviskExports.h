// The nine functions that the mail client calls in Tarvisk.TBP, with C linkage. On Windows they use
// the standard calling convention and are exported by name and by ordinal; elsewhere they use the
// system's ordinary convention.
#pragma once

#include <stdint.h>

#ifdef _WIN32
#define TBP_CALL __stdcall
#else
#define TBP_CALL
#endif

#ifdef __cplusplus
#define TBP_API extern "C"
#else
#define TBP_API
#endif

// The message handle: a 32-bit value of the client's that the plug-in only hands back.
typedef uint32_t TBP_MessageHandle;

// The client's field callback. With a null buffer and size 0 it answers the bytes the field needs;
// with a buffer it writes at most size bytes and answers the bytes written.
typedef int32_t(TBP_CALL* MessageFieldCallback)(TBP_MessageHandle message, int32_t fieldId, char* buffer, int32_t size);

enum { SubjectFieldId = 100004, SenderFieldId = 100003 };

TBP_API int32_t TBP_CALL TBP_GetSpamScore(TBP_MessageHandle message, MessageFieldCallback callback);
TBP_API int32_t TBP_CALL TBP_NeedCOM(void);
TBP_API int32_t TBP_CALL TBP_Setup(void);
TBP_API void TBP_CALL TBP_Initialize(void);
TBP_API void TBP_CALL TBP_Finalize(void);
TBP_API int32_t TBP_CALL TBP_GetName(char* buffer, int32_t size);
TBP_API int32_t TBP_CALL TBP_GetVersion(char* buffer, int32_t size);
TBP_API int32_t TBP_CALL TBP_GetStatus(void);
TBP_API int32_t TBP_CALL TBP_NeedConfig(void);
