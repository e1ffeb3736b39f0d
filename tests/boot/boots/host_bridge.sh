# QEMU's host bridge carries a subsystem ID kordu does not know: every command is refused
# with status 10 before the model data is touched.
. /boots/run.sh
export PC_BACKEND=hardware
run kordu /Rh 00 0F
run kordu /D
run kordu
