# Draws the figures of `fp_bench --scale` (bench/run.sh --scale): one PNG per case, time against
# size on log-log axes for ours and the baselines, our peak memory on the right-hand axis.
#   gnuplot -e "data='build/bench/scale'; out='docs/bench'" bench/scale.gp
set terminal pngcairo size 900,560 font "DejaVu Sans,11"
set logscale xy
set autoscale xfix
set offsets graph 0.04, graph 0.04, 0, 0
set grid xtics ytics mxtics mytics lc rgb "#dddddd"
set key top left box opaque
set ylabel "seconds (median)"
set y2label "our peak memory (MiB)"
set y2range [0:32]
set y2tics
set ytics nomirror
set format y "%g"
ours = "lw 2 pt 7 lc rgb '#1f77b4'"
plain = "lw 2 pt 5 lc rgb '#ff7f0e'"
durable = "lw 2 pt 9 lc rgb '#2ca02c'"
memory = "lw 1 dt 2 pt 6 lc rgb '#7f7f7f' axes x1y2"

set output out."/squeeze.png"
set title "spacesqueeze: squeezing Game.txt"
set xlabel "Game.txt (MiB)"
set format x "%.0f"
plot data."/squeeze.dat" using ($1/1048576):2 with linespoints @ours title "ours (spacesqueeze)", \
     "" using ($1/1048576):3 with linespoints @plain title "tr -s ' '", \
     "" using ($1/1048576):4 with linespoints @durable title "tr -s ' ', sync -d, mv", \
     "" using ($1/1048576):5 with linespoints @memory title "our peak memory"

set output out."/delete.png"
set title "recordbook: deleting the middle record"
set xlabel "records in the file"
set format x "10^{%L}"
plot data."/delete.dat" using 1:2 with linespoints @ours title "ours (УдалитьЗапись)", \
     "" using 1:3 with linespoints @plain title "cp", \
     "" using 1:4 with linespoints @durable title "cp, sync -d, mv", \
     "" using 1:5 with linespoints @memory title "our peak memory"

set output out."/startup.png"
set title "recordbook: start-up to the first record on show"
set xlabel "records in the file"
plot data."/startup.dat" using 1:2 with linespoints @ours title "ours", \
     "" using 1:3 with linespoints @plain title "ours on a file of 1 record", \
     "" using 1:5 with linespoints @memory title "our peak memory"

set output out."/lines.png"
set title "lineInput: reading the roster line by line"
set xlabel "lines"
plot data."/lines.dat" using 1:2 with linespoints @ours title "ours (lineInput)", \
     "" using 1:3 with linespoints @plain title "iconv -f WINDOWS-1251 -t UTF-8", \
     "" using 1:5 with linespoints @memory title "our peak memory"
