# QEMU's host bridge carries a subsystem ID kordu does not know: every command is refused
# with status 10 before the model data is touched. Without root the programs do not start:
# one line naming the cause, status 2.
. /boots/run.sh
export PC_BACKEND=hardware
run kordu /Rh 00 0F
run kordu /D
run kordu
mkdir -p /etc
echo 'nobody:x:65534:65534:nobody:/:/bin/sh' >/etc/passwd
echo 'nobody:x:65534:' >/etc/group
for command in 'tesskar /RD 00 00' 'kaldor READ SERIAL' 'vnotebook capture'; do
    run su nobody -s /bin/sh -c "$command"
done
