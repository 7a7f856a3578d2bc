function yes = under_valgrind()
%UNDER_VALGRIND  Whether this Octave runs under valgrind (the memcheck stage of scripts/test.sh).
%   valgrind preloads its own libraries (vgpreload_*.so) into the program
%   it runs; tests that take many thousand module calls use it to choose a
%   smaller table there, where every call is 20-150 times slower.
yes = ~isempty(strfind(getenv('LD_PRELOAD'), 'vgpreload'));
end
