/* A stand-in for the outside feedback library: ShowForm writes its call into
   the file named by PELLAM_FEEDBACK_LOG. */
#include <stdio.h>
#include <stdlib.h>

void ShowForm(void *owner, const char *text, int mode)
{
    const char *log = getenv("PELLAM_FEEDBACK_LOG");
    FILE *f;
    if (!log)
        return;
    f = fopen(log, "a");
    if (!f)
        return;
    fprintf(f, "%d %s %d\n", mode, text, owner != 0);
    fclose(f);
}
