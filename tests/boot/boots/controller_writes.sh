# With writes allowed, tesskar's write exchange reaches the ports as it is: 4Dh, offset, value;
# the read-back (4Eh, offset) gives 00h and confirms it; the range write reads the byte once
# more for its report.
. /boots/run.sh
export PC_BACKEND=hardware
PC_ALLOW_WRITES=yes run tesskar /WH 10 10 00
