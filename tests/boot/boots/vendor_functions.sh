# SeaBIOS has none of the vendor functions (CF=1, AH=86h): dovel's area read fails at once,
# kaldor's requests fail with the code as their status.
. /boots/run.sh
export PC_BACKEND=hardware
run dovel
run dovel14
for type in SERIAL ASSET MODEL ID SKU MBSN TPM VPRO CHANID WALLPAPER; do
    run kaldor READ $type
done
