# A capture of the machine, then every tool's read commands on the machine and on the capture.
. /boots/run.sh
export VNOTEBOOK=/tmp/captured
PC_BACKEND=hardware run vnotebook capture
run vnotebook get smbios.present smbios.maker smbios.board rom.signature pci.00:00.0 pci.00:00.0.subsystem pci.01:00.0 pci.01:05.0 pci.01:05.0.subsystem ec.fault fail.5F01 fail.9610.0098 fail.E800 fail.E819 fail.D820 fail.E854.0 fail.EA39.0
same tesskar /RD 00 0F
same tesskar /RE
same dovel
same dovel14
same kordu /Rh 00 0F
for type in SERIAL ASSET MODEL ID SKU MBSN TPM VPRO CHANID WALLPAPER; do
    same kaldor READ $type
done
