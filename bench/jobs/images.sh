# Image decoding: the same 4000 x 3000 picture as JPEG, GIF, PCX, Targa and BMP, decoded by our
# loader and by the standard tool for the format. Sourced by bench/run.
images_src=$BENCH_DATA/images_src.ppm
if [ ! -f "$images_src" ]; then
    convert -size 4000x3000 -seed 11 plasma: -blur 0x1 -depth 8 "$images_src.tmp.ppm"
    mv "$images_src.tmp.ppm" "$images_src"
fi
images_make() {  # images_make OUT COMMAND...: makes OUT once
    local out=$1
    shift
    [ -f "$out" ] || { "$@" && [ -f "$out.tmp" ] && mv "$out.tmp" "$out"; }
}
images_make "$BENCH_DATA/images.jpg" sh -c "cjpeg -quality 90 '$images_src' > '$BENCH_DATA/images.jpg.tmp'"
images_make "$BENCH_DATA/images.gif" convert "$images_src" +dither -colors 256 "gif:$BENCH_DATA/images.gif.tmp"
images_make "$BENCH_DATA/images.pcx" convert "$images_src" "pcx:$BENCH_DATA/images.pcx.tmp"
images_make "$BENCH_DATA/images.tga" convert "$images_src" -orient TopLeft -compress RLE "tga:$BENCH_DATA/images.tga.tmp"
images_make "$BENCH_DATA/images.bmp" convert "$images_src" -type TrueColor "bmp3:$BENCH_DATA/images.bmp.tmp"

images_bench=$BENCH_BIN/orbelane_image_bench
images_job() {  # images_job LABEL FILE PEERNAME REFERENCE-HASH-COMMAND -- PEER-COMMAND...
    local label=$1 file=$2 peer=$3 reference=$4
    shift 5
    local ours_hash peer_hash
    ours_hash=$("$images_bench" hash "$file")
    peer_hash=$(sh -c "$reference" | "$images_bench" hashpnm)
    bench_same "$label" "$ours_hash" "$peer_hash" || return 0
    bench_pair "$label" "$peer" bench_wall "$BENCH_BIN/orbelane_image_decode" "$file" -- bench_wall "$@"
}

# Like with like: both sides decode every row of the same file with the same library, the
# integer slow DCT at full size and no quantising, to 8-bit triples (our blue, green, red; its red,
# green, blue), checked equal by hash first. djpeg streams its rows to /dev/null and never holds
# the picture; the loader's output is the whole 36 MB bitmap, so it pays for that memory (on huge
# pages, a few dozen faults). The second job keeps djpeg's picture too, in a file on /dev/shm.
echo "jpeg: both decode all rows, integer DCT, 8-bit triples; djpeg to /dev/null, ours into the whole bitmap"
images_job "jpeg 4000x3000" "$BENCH_DATA/images.jpg" djpeg \
    "djpeg -dct int -pnm '$BENCH_DATA/images.jpg'" -- djpeg -dct int -pnm -outfile /dev/null "$BENCH_DATA/images.jpg"
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    images_shm=/dev/shm/orbelane-bench-images.ppm
    images_job "jpeg 4000x3000 kept in memory" "$BENCH_DATA/images.jpg" djpeg \
        "djpeg -dct int -pnm '$BENCH_DATA/images.jpg'" -- djpeg -dct int -pnm -outfile "$images_shm" "$BENCH_DATA/images.jpg"
    rm -f "$images_shm"
fi
images_job "gif 4000x3000" "$BENCH_DATA/images.gif" gif2rgb \
    "convert '$BENCH_DATA/images.gif' -depth 8 ppm:-" -- gif2rgb -1 -o /dev/null "$BENCH_DATA/images.gif"
images_job "pcx 4000x3000" "$BENCH_DATA/images.pcx" convert \
    "convert '$BENCH_DATA/images.pcx' -depth 8 ppm:-" -- convert "$BENCH_DATA/images.pcx" null:
# The Targa file is run-length coded (ImageMagick's RLE: a photo-like picture is mostly raw
# packets between short runs); ours decodes it straight into the bitmap.
images_job "tga rle 4000x3000" "$BENCH_DATA/images.tga" convert \
    "convert '$BENCH_DATA/images.tga' -depth 8 ppm:-" -- convert "$BENCH_DATA/images.tga" null:
images_job "bmp 4000x3000" "$BENCH_DATA/images.bmp" convert \
    "convert '$BENCH_DATA/images.bmp' -depth 8 ppm:-" -- convert "$BENCH_DATA/images.bmp" null:
