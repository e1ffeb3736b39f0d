# SeaBIOS has none of the vendor functions (CF=1, AH=86h): dovel's area read fails at once,
# kaldor's requests fail with the code as their status. A write request is held back in a
# dry run (traced "not sent" with its data, answered 86h); with writes allowed it reaches
# SeaBIOS, which refuses it alike.
. /boots/run.sh
export PC_BACKEND=hardware
run dovel
run dovel14
for type in SERIAL ASSET MODEL ID SKU MBSN TPM VPRO CHANID WALLPAPER; do
    run kaldor READ $type
done
VNOTEBOOK_TRACE=/tmp/dry.trace run kaldor WRITE SERIAL abc
events /tmp/dry.trace
PC_ALLOW_WRITES=yes VNOTEBOOK_TRACE=/tmp/sent.trace run kaldor WRITE SERIAL abc
events /tmp/sent.trace
