document.getElementById("about").textContent = "Oskra";
