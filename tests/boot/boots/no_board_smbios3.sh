# SMBIOS 3 only ("_SM3_") and no base board: tesskar refuses the platform before anything
# else, and a capture records a machine without SMBIOS that it refuses alike.
. /boots/run.sh
export PC_BACKEND=hardware
run tesskar /RE
run tesskar /?
export VNOTEBOOK=/tmp/captured
run vnotebook capture
run vnotebook get smbios.present
same tesskar /RD 00 0F
