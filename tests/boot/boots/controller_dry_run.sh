# Without PC_ALLOW_WRITES the write exchange is held back and answered as a refusal (FFh):
# tesskar retries, reports the failure, and only its closing read exchange (4Eh, offset)
# reaches the ports. The byte differs from what the stand-in reads back (00h), so the report
# can only say FAIL; 00h would read back equal and pass, as a byte that already holds it does.
# The trace counts what was held: every attempt's exchange, and the interrupt masking a Linux
# process cannot do.
. /boots/run.sh
export PC_BACKEND=hardware
VNOTEBOOK_TRACE=/tmp/dry.trace run tesskar /WH 10 10 41
grep ' not sent$' /tmp/dry.trace | cut -d' ' -f2- | sort | uniq -c
