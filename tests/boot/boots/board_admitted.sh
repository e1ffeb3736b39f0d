# A base board tesskar admits and no embedded controller: the product page and range reads
# show the bytes a silent controller gives (FFh), and each ends within seconds (40 s allows
# for TCG and for the other boots running beside it).
. /boots/run.sh
export PC_BACKEND=hardware
run timeout 40 tesskar /RE
run timeout 40 tesskar /RD 00 0F
run timeout 40 tesskar /rd C5 C7
