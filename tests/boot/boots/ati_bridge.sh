# An ATI display device at 01:05.0 behind a PCI bridge: tesskar's 30-byte model layout at D2h.
. /boots/run.sh
export PC_BACKEND=hardware
run timeout 40 tesskar /RE
