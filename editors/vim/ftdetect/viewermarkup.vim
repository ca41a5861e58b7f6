" Vim filetype detection for a viewer document's text: *.vtxt, or a .txt that starts with markup.
autocmd BufRead,BufNewFile *.vtxt setfiletype viewermarkup
" A .txt is the text filetype unless its first 20 lines hold a colour code, an anchor or a
" directive with an argument; a README that mentions ~/.config has none of these.
autocmd BufRead *.txt
      \ if match(getline(1, 20), '\~\x\x\|\~#\d\|\~/[HFX]\={') >= 0 | set filetype=viewermarkup | endif
