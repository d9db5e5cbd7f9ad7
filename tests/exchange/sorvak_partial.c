/* A transport library that exports ListenX only, for the binding's tests. */
#include <stdint.h>

int32_t ListenX(int32_t port)
{
    (void)port;
    return 42;
}
